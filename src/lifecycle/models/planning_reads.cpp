#include "lifecycle/models/planning_reads.h"

#include "record/database/live_select.h"
#include "record/queries/person_queries.h"
#include "record/store_enum.h"
#include "record/store_session.h"
#include "record/types/event.h"
#include "record/types/item.h"
#include "record/types/outcome_story.h"
#include "record/types/phase.h"
#include "record/types/question.h"
#include "record/types/show.h"
#include "record/types/stretch.h"
#include "record/types/subtask.h"

#include <algorithm>

namespace quorl {
namespace {

// The items each subject stands for: the item itself, the conversations
// about it and its developer's conversation.
using Owners = std::map<QUuid, std::vector<QUuid>>;

void own(Owners &owners, const QUuid &subject, const QUuid &item)
{
    std::vector<QUuid> &items = owners[subject];
    if (std::find(items.begin(), items.end(), item) == items.end())
        items.push_back(item);
}

const std::vector<QUuid> *ownersOf(const Owners &owners, const QUuid &subject)
{
    const auto found = owners.find(subject);
    return found == owners.end() ? nullptr : &found->second;
}

void addOnce(std::vector<QUuid> &to, const QUuid &item)
{
    if (std::find(to.begin(), to.end(), item) == to.end())
        to.push_back(item);
}

void readOpenInputs(StoreSession &session, const Owners &subjects, const std::set<QUuid> &items, PlanningReads &reads)
{
    std::vector<Input> open = selectLive<Input>(session, "answered_at IS NULL", "opened_at, rowid");
    std::vector<QUuid> elsewhere;
    for (const Input &input : open)
        if (!ownersOf(subjects, input.aboutID))
            elsewhere.push_back(input.aboutID);
    const auto shows = liveByID<Show>(session, elsewhere);
    const auto questions = liveByID<Question>(session, elsewhere);
    for (Input &input : open) {
        std::vector<QUuid> about;
        if (const auto *owners = ownersOf(subjects, input.aboutID))
            about = *owners;
        if (auto show = shows.find(input.aboutID); show != shows.end() && items.contains(show->second.storyID))
            addOnce(about, show->second.storyID);
        if (auto question = questions.find(input.aboutID); question != questions.end())
            if (const auto *owners = ownersOf(subjects, question->second.conversationID))
                for (const QUuid &item : *owners)
                    addOnce(about, item);
        for (const QUuid &item : about)
            reads.openInputs[item].push_back(input);
    }
}

// A deferral event belongs to the item it is about, or to the story of its
// subtask or the epic of its phase, as the item's own history reads it.
void readDeferrals(StoreSession &session, const std::set<QUuid> &items, PlanningReads &reads)
{
    const std::vector<Event> deferrals = selectLive<Event>(
        session, "kind = ?", "at, created_at, rowid", {sql(EventKind::itemDeferred)});
    std::vector<QUuid> elsewhere;
    for (const Event &event : deferrals)
        if (!items.contains(event.subjectID))
            elsewhere.push_back(event.subjectID);
    const auto subtasks = liveByID<Subtask>(session, elsewhere);
    const auto phases = liveByID<Phase>(session, elsewhere);
    for (const Event &event : deferrals) {
        std::vector<QUuid> about;
        if (items.contains(event.subjectID))
            about.push_back(event.subjectID);
        if (auto subtask = subtasks.find(event.subjectID); subtask != subtasks.end())
            addOnce(about, subtask->second.storyID);
        if (auto phase = phases.find(event.subjectID); phase != phases.end())
            addOnce(about, phase->second.epicID);
        for (const QUuid &item : about)
            if (items.contains(item))
                reads.deferredFrom.try_emplace(item, PlanningReads::deferralName(event));
    }
}

} // namespace

std::optional<std::string> PlanningReads::deferralName(const Event &event)
{
    if (!event.detail)
        return std::nullopt;
    const std::string &detail = *event.detail;
    return detail.starts_with("from ") ? detail.substr(5) : detail;
}

PlanningReads PlanningReads::read(StoreSession &session, const std::vector<Item> &open)
{
    PlanningReads reads;
    std::set<QUuid> items;
    std::vector<QUuid> ids;
    for (const Item &item : open) {
        items.insert(item.id);
        ids.push_back(item.id);
    }
    reads.conversations = conversationsAboutEach(session, ids);
    Owners subjects;
    for (const Item &item : open) {
        own(subjects, item.id, item.id);
        if (auto found = reads.conversations.find(item.id); found != reads.conversations.end())
            for (const RoleConversation &conversation : found->second)
                own(subjects, conversation.id, item.id);
        if (item.developerConversationID)
            own(subjects, *item.developerConversationID, item.id);
    }
    readOpenInputs(session, subjects, items, reads);
    for (const Stretch &stretch :
         selectLive<Stretch>(session, "kind = 'working' AND ended_at IS NULL", "created_at, id"))
        if (const auto *owners = ownersOf(subjects, stretch.subjectID))
            reads.working.insert(owners->begin(), owners->end());
    for (Prototype &prototype : selectLive<Prototype>(session, "burnt_at IS NULL", "created_at, id"))
        if (items.contains(prototype.itemID))
            reads.prototypes[prototype.itemID].push_back(std::move(prototype));
    readDeferrals(session, items, reads);
    for (const OutcomeStory &story : selectLive<OutcomeStory>(session, "item_id IS NOT NULL", "position"))
        if (items.contains(story.itemID))
            ++reads.outcomeStories[story.itemID];
    return reads;
}

} // namespace quorl
