#include "record/operations/epic_composition_operations.h"

#include "core/quorl_error.h"
#include "record/operations/conversation_operations.h"
#include "record/operations/event_recording.h"
#include "record/operations/question_operations.h"
#include "record/queries/person_queries.h"
#include "record/queries/work_queries.h"
#include "record/store_session.h"
#include "record/types/input.h"
#include "record/types/token_count.h"
#include "record/vocabulary/text_trimming.h"

#include <algorithm>
#include <set>
#include <string>

namespace quorl {

namespace {

void refuseRepeats(const std::vector<QUuid> &stories)
{
    std::set<QUuid> seen;
    for (const QUuid &id : stories) {
        if (!seen.insert(id).second)
            throw QuorlError("A story is ticked once.");
    }
}

Item joinEpic(StoreSession &session, Item story, const QUuid &epicID, std::int64_t planOrder)
{
    story.epicID = epicID;
    story.phaseID.reset();
    story.planOrder = planOrder;
    return session.updateRow(story);
}

void leaveEpic(StoreSession &session, Item item)
{
    item.epicID.reset();
    item.phaseID.reset();
    item.planOrder.reset();
    session.updateRow(item);
}

Epic requireProposal(StoreSession &session, const QUuid &epicID, const char *refusalEnding)
{
    Epic epic = session.require<Epic>(epicID);
    if (epic.buildStartedAt)
        throw QuorlError("\u2018" + epic.title + "\u2019's build has started; " + refusalEnding);
    return epic;
}

bool contains(const std::vector<QUuid> &ids, const QUuid &id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

std::string storiesChangedDetail(std::size_t added, std::size_t takenOut, bool planOutOfDate)
{
    std::string detail = "stories changed: ";
    if (added)
        detail += std::to_string(added) + " added";
    if (added && takenOut)
        detail += ", ";
    if (takenOut)
        detail += std::to_string(takenOut) + " taken out";
    if (planOutOfDate)
        detail += "; the plan is out of date";
    return detail;
}

} // namespace

Item readyStoryRow(StoreSession &session, const QUuid &storyID)
{
    auto item = session.fetch<Item>(storyID);
    if (!item)
        throw QuorlError("A story is no longer in the record.");
    if (item->resolution != Resolution::story)
        throw QuorlError("\u2018" + item->title + "\u2019 is not a story.");
    if (item->epicID)
        throw QuorlError("\u2018" + item->title + "\u2019 is already in an epic.");
    if (item->developerConversationID)
        throw QuorlError("\u2018" + item->title + "\u2019 is in progress.");
    return *item;
}

Epic composeEpic(StoreSession &session, const std::string &title, const std::vector<QUuid> &stories)
{
    return session.transaction([&] {
        if (stories.empty())
            throw QuorlError("An epic needs at least one story.");
        refuseRepeats(stories);
        std::vector<Item> ready;
        for (const QUuid &id : stories)
            ready.push_back(readyStoryRow(session, id));
        std::string trimmed = trimmedOfWhitespaceAndLineBreaks(title);
        if (trimmed.empty())
            trimmed = untitledEpic;
        Epic epic = session.insertRow(Epic(std::nullopt, trimmed, "", "", std::nullopt, std::nullopt, std::nullopt,
                                           std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                           std::nullopt, false, false, false, std::nullopt, std::nullopt));
        std::int64_t position = 0;
        for (Item &story : ready)
            joinEpic(session, std::move(story), epic.id, position++);
        recordOnEpic(session, EventKind::verdict, epic.id,
                     "composed from " + std::to_string(stories.size()) + (stories.size() == 1 ? " story" : " stories"));
        return epic;
    });
}

Epic setStoriesOfEpic(StoreSession &session, const QUuid &epicID, const std::vector<QUuid> &stories)
{
    return session.transaction([&] {
        Epic epic = requireProposal(session, epicID, "its coordinator changes the plan.");
        if (stories.empty())
            throw QuorlError("An epic needs at least one story; to give them all back, delete the epic.");
        refuseRepeats(stories);
        std::vector<Item> current = storiesOfEpic(session, epicID);
        std::erase_if(current, [](const Item &item) { return item.resolution != Resolution::story; });
        std::vector<QUuid> currentIDs;
        std::int64_t base = -1;
        for (const Item &story : current) {
            currentIDs.push_back(story.id);
            if (story.planOrder)
                base = std::max(base, *story.planOrder);
        }
        std::size_t takenOut = 0;
        for (const Item &story : current) {
            if (contains(stories, story.id))
                continue;
            leaveEpic(session, story);
            ++takenOut;
        }
        std::vector<QUuid> added;
        for (const QUuid &id : stories) {
            if (!contains(currentIDs, id))
                added.push_back(id);
        }
        if (!takenOut && added.empty())
            return epic;
        // Past the largest integer there is no number: the stories that
        // would go there share it.
        for (std::size_t j = 0; j < added.size(); ++j)
            joinEpic(session, readyStoryRow(session, added[j]), epicID, saturatingAdd(base, std::int64_t(j) + 1));
        const bool planned = epic.planHash.has_value();
        if (planned) {
            epic.planOutOfDateAt = session.now();
            epic.signedOffAt.reset();
            epic = session.updateRow(epic);
            for (const Input &input : inputsAbout(session, epicID, true)) {
                if (input.kind == InputKind::greenLight)
                    session.remove<Input>(input.id);
            }
        }
        recordOnEpic(session, EventKind::verdict, epicID, storiesChangedDetail(added.size(), takenOut, planned));
        return epic;
    });
}

void deleteProposal(StoreSession &session, const QUuid &epicID)
{
    session.transaction([&] {
        requireProposal(session, epicID, "its coordinator drops what will not be built.");
        for (const Item &item : storiesOfEpic(session, epicID))
            leaveEpic(session, item);
        for (const Phase &phase : phasesOfEpic(session, epicID))
            session.remove<Phase>(phase.id);
        for (const Input &input : inputsAbout(session, epicID, true))
            session.remove<Input>(input.id);
        for (const RoleConversation &conversation : conversationsAbout(session, epicID)) {
            if (conversation.closedAt)
                continue;
            for (const Question &question : questionsAskedBy(session, conversation.id)) {
                if (!question.answeredAt)
                    answerQuestionRow(session, question.id, "The epic was deleted.", Party::person());
            }
            closeConversation(session, conversation.id);
        }
        session.remove<Epic>(epicID);
        recordOnEpic(session, EventKind::verdict, epicID, "deleted; its stories are back on Stories");
    });
}

} // namespace quorl
