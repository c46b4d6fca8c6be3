#include "lifecycle/models/planning_reads.h"

#include "lifecycle/engine/snapshot/id_map.h"
#include "lifecycle/engine/snapshot/record_read_beside.h"
#include "record/database/live_select.h"
#include "record/queries/resolution_filter.h"
#include "record/queries/work_queries.h"
#include "record/store_enum.h"
#include "record/store_session.h"
#include "record/types/event.h"
#include "record/types/outcome_story.h"
#include "record/types/phase.h"
#include "record/types/question.h"
#include "record/types/show.h"
#include "record/types/stretch.h"
#include "record/types/subtask.h"

#include <algorithm>
#include <functional>
#include <unordered_set>

namespace quorl {
namespace {

// The items each subject stands for: the item itself, the conversations
// about it and its developer's conversation. Hashed, as are the open
// items' ids: ordered, they compared whole ids at every step of the join.
using Owners = IdMap<std::vector<QUuid>>;
using OpenItems = std::unordered_set<QUuid, IdHash>;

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

// The rows the join needs that no read of the items waits for. The shows,
// questions, subtasks and phases are looked up for every input or deferral,
// and used only for one about no open item or its conversation.
struct Unjoined {
    std::vector<Input> inputs;
    std::map<QUuid, Show> shows;
    std::map<QUuid, Question> questions;
    std::vector<Stretch> working;
    std::vector<Prototype> prototypes;
    std::vector<Event> deferrals;
    std::map<QUuid, Subtask> subtasks;
    std::map<QUuid, Phase> phases;
    std::vector<OutcomeStory> outcomeStories;
};

// Each id once, in the order of the ids' index.
// Each row's id in `field`, once, in id order.
template<typename Row>
std::vector<QUuid> distinctIDs(const std::vector<Row> &rows, QUuid Row::*field)
{
    std::vector<QUuid> ids;
    ids.reserve(rows.size());
    for (const Row &row : rows)
        ids.push_back(row.*field);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

void readItems(StoreSession &session, PlanningReads &reads)
{
    reads.open = items(session, ResolutionFilter::unresolved());
}

// The conversations about the open items, found by the items' own
// condition rather than by their ids, so that they are read beside them.
void readConversations(StoreSession &session, PlanningReads &reads)
{
    for (RoleConversation &conversation : selectLive<RoleConversation>(
             session, "about_id IN (SELECT id FROM items WHERE resolution IS NULL AND deleted_at IS NULL)",
             "opened_at, rowid"))
        if (conversation.aboutID)
            reads.conversations[*conversation.aboutID].push_back(std::move(conversation));
}

void readInputs(StoreSession &session, Unjoined &rows)
{
    rows.inputs = selectLive<Input>(session, "answered_at IS NULL", "opened_at, rowid");
    const std::vector<QUuid> about = distinctIDs(rows.inputs, &Input::aboutID);
    rows.shows = liveByID<Show>(session, about);
    rows.questions = liveByID<Question>(session, about);
}

void readRest(StoreSession &session, Unjoined &rows)
{
    rows.working = selectLive<Stretch>(session, "kind = 'working' AND ended_at IS NULL", "created_at, id");
    rows.prototypes = selectLive<Prototype>(session, "burnt_at IS NULL", "created_at, id");
    rows.deferrals = selectLive<Event>(session, "kind = ?", "at, created_at, rowid", {sql(EventKind::itemDeferred)});
    const std::vector<QUuid> subjects = distinctIDs(rows.deferrals, &Event::subjectID);
    rows.subtasks = liveByID<Subtask>(session, subjects);
    rows.phases = liveByID<Phase>(session, subjects);
    rows.outcomeStories = selectLive<OutcomeStory>(session, "item_id IS NOT NULL", "position");
}

void joinOpenInputs(const Unjoined &rows, const Owners &subjects, const OpenItems &items, PlanningReads &reads)
{
    for (const Input &input : rows.inputs) {
        std::vector<QUuid> about;
        if (const auto *owners = ownersOf(subjects, input.aboutID)) {
            about = *owners;
        } else {
            if (auto show = rows.shows.find(input.aboutID); show != rows.shows.end() && items.contains(show->second.storyID))
                addOnce(about, show->second.storyID);
            if (auto question = rows.questions.find(input.aboutID); question != rows.questions.end())
                if (const auto *asking = ownersOf(subjects, question->second.conversationID))
                    for (const QUuid &item : *asking)
                        addOnce(about, item);
        }
        for (const QUuid &item : about)
            reads.openInputs[item].push_back(input);
    }
}

// A deferral event belongs to the item it is about, or to the story of its
// subtask or the epic of its phase, as the item's own history reads it.
void joinDeferrals(const Unjoined &rows, const OpenItems &items, PlanningReads &reads)
{
    for (const Event &event : rows.deferrals) {
        std::vector<QUuid> about;
        if (items.contains(event.subjectID)) {
            about.push_back(event.subjectID);
        } else {
            if (auto subtask = rows.subtasks.find(event.subjectID); subtask != rows.subtasks.end())
                addOnce(about, subtask->second.storyID);
            if (auto phase = rows.phases.find(event.subjectID); phase != rows.phases.end())
                addOnce(about, phase->second.epicID);
        }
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

PlanningReads PlanningReads::read(StoreSession &session, RecordReadBeside *beside)
{
    PlanningReads reads;
    Unjoined rows;
    // In the order a read of one after the other makes them, so that the
    // failure reported is the first such a read meets.
    const std::function<void(StoreSession &)> parts[] = {
        [&reads](StoreSession &reading) { readItems(reading, reads); },
        [&reads](StoreSession &reading) { readConversations(reading, reads); },
        [&rows](StoreSession &reading) { readInputs(reading, rows); },
        [&rows](StoreSession &reading) { readRest(reading, rows); },
    };
    if (beside)
        beside->readParts(std::size(parts), [&parts](StoreSession &reading, std::size_t part) { parts[part](reading); });
    else
        // Another connection may commit between two parts; one read
        // transaction around them keeps the list to one state.
        session.reading([&session, &parts] {
            for (const std::function<void(StoreSession &)> &part : parts)
                part(session);
        });

    OpenItems items;
    items.reserve(reads.open.size());
    Owners subjects;
    subjects.reserve(2 * reads.open.size());
    for (const Item &item : reads.open) {
        items.insert(item.id);
        own(subjects, item.id, item.id);
        if (auto found = reads.conversations.find(item.id); found != reads.conversations.end())
            for (const RoleConversation &conversation : found->second)
                own(subjects, conversation.id, item.id);
        if (item.developerConversationID)
            own(subjects, *item.developerConversationID, item.id);
    }
    joinOpenInputs(rows, subjects, items, reads);
    for (const Stretch &stretch : rows.working)
        if (const auto *owners = ownersOf(subjects, stretch.subjectID))
            reads.working.insert(owners->begin(), owners->end());
    for (Prototype &prototype : rows.prototypes)
        if (items.contains(prototype.itemID))
            reads.prototypes[prototype.itemID].push_back(std::move(prototype));
    joinDeferrals(rows, items, reads);
    for (const OutcomeStory &story : rows.outcomeStories)
        if (items.contains(story.itemID))
            ++reads.outcomeStories[story.itemID];
    return reads;
}

} // namespace quorl
