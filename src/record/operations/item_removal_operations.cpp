#include "record/operations/item_removal_operations.h"

#include "core/quorl_error.h"
#include "record/types/check.h"
#include "record/operations/event_recording.h"
#include "record/types/input.h"
#include "record/vocabulary/one_line.h"
#include "record/queries/person_queries.h"
#include "record/types/phase.h"
#include "record/operations/planning_operations.h"
#include "record/queries/proof_queries.h"
#include "record/operations/question_operations.h"
#include "record/operations/stage_completion_operations.h"
#include "record/store_session.h"
#include "record/queries/work_queries.h"

#include <algorithm>

namespace quorl {

namespace {

void removeOpenInputsAbout(StoreSession &session, const QUuid &aboutID)
{
    for (const Input &input : inputsAbout(session, aboutID, true))
        session.remove<Input>(input.id);
}

void removeOpenInputsOfShows(StoreSession &session, const QUuid &storyID)
{
    for (const Show &show : showsOfStory(session, storyID))
        removeOpenInputsAbout(session, show.id);
}

void answerOpenQuestionsAbout(StoreSession &session, const QUuid &subjectID, const std::string &answer,
                              const Party &by)
{
    for (const RoleConversation &conversation : conversationsAbout(session, subjectID)) {
        for (const Question &question : questionsAskedBy(session, conversation.id)) {
            if (!question.answeredAt)
                answerQuestionRow(session, question.id, answer, by);
        }
    }
}

void detachFromEpic(Item &story)
{
    story.epicID.reset();
    story.phaseID.reset();
    story.planOrder.reset();
}

} // namespace

void discardDraftRow(StoreSession &session, const Epic &epic, const std::string &why)
{
    if (epic.buildStartedAt)
        throw QuorlError("'" + epic.title + "'s build has started; it is no longer a draft.");
    for (Item story : storiesOfEpic(session, epic.id)) {
        detachFromEpic(story);
        if (!story.resolution || story.planItemID == epic.itemID) {
            story.resolution = Resolution::wontDo;
            story.resolvedAt = session.now();
        }
        session.updateRow(story);
    }
    for (const Phase &phase : phasesOfEpic(session, epic.id))
        session.remove<Phase>(phase.id);
    removeOpenInputsAbout(session, epic.id);
    session.remove<Epic>(epic.id);
    recordEvent(session, EventKind::verdict, EventSubjectKind::epic, epic.id, std::nullopt, "discarded: " + why);
}

Item deleteItem(StoreSession &session, const QUuid &itemID)
{
    return session.transaction([&] {
        const Item item = session.require<Item>(itemID);
        if (item.resolution)
            throw QuorlError("'" + item.title + "' has left Planning.");
        for (const Epic &epic : epicsOfPlan(session, itemID))
            discardDraftRow(session, epic, "its plan was deleted");
        removeOpenInputsAbout(session, itemID);
        removeOpenInputsOfShows(session, itemID);
        answerOpenQuestionsAbout(session, itemID, "The item was deleted.", Party::person());
        return resolveRow(session, itemID, Resolution::wontDo, std::string("deleted"), Party::person());
    });
}

Item dropStory(StoreSession &session, const QUuid &storyID, const std::string &reason, const Party &by)
{
    return session.transaction([&] {
        Item story = session.require<Item>(storyID);
        if (!story.isStory())
            throw QuorlError("'" + story.title + "' is not a story.");
        Check::notBlank(reason, "Dropping a story needs its reason");
        const auto completions = completionsOf(session, StageSubject::story(storyID), false);
        const bool merged = std::any_of(completions.begin(), completions.end(), [](const StageCompletion &done) {
            return done.stage == Stage::story(StoryStage::merged);
        });
        if (merged)
            throw QuorlError("'" + story.title + "' is merged; it cannot be dropped.");
        removeOpenInputsOfShows(session, storyID);
        answerOpenQuestionsAbout(session, storyID, "The story was dropped: " + reason, by);
        story.resolution = Resolution::wontDo;
        story.resolvedAt = session.now();
        detachFromEpic(story);
        Item stored = session.updateRow(story);
        recordEvent(session, EventKind::verdict, EventSubjectKind::item, storyID, by.conversationID(),
                    "wont_do: " + oneLine(reason));
        return stored;
    });
}

Item unresolve(StoreSession &session, const QUuid &itemID, const std::optional<std::string> &note, const Party &by)
{
    return session.transaction([&] {
        Item item = session.require<Item>(itemID);
        if (!item.isStory())
            throw QuorlError("'" + item.title + "' is not a story; only a story goes back to Planning.");
        if (item.developerConversationID)
            throw QuorlError("'" + item.title + "' is picked up; it cannot go back to Planning.");
        if (item.epicID)
            throw QuorlError("'" + item.title + "' is in an epic's plan; take it out of the plan first.");
        item.resolution.reset();
        item.resolvedAt.reset();
        Item stored = session.updateRow(item);
        voidIfLive(session, Stage::story(StoryStage::draft), itemID);
        voidIfLive(session, Stage::story(StoryStage::subtasks), itemID);
        std::string detail = "dig_deeper";
        if (note)
            detail += ": " + oneLine(*note);
        recordEvent(session, EventKind::verdict, EventSubjectKind::item, itemID, by.conversationID(), detail);
        return stored;
    });
}

Item recordSighting(StoreSession &session, const QUuid &itemID)
{
    return session.transaction([&] {
        Item item = session.require<Item>(itemID);
        const Date now = session.now();
        item.sourceCount += 1;
        if (!item.firstSeenAt)
            item.firstSeenAt = now;
        item.lastSeenAt = now;
        return session.updateRow(item);
    });
}

} // namespace quorl
