#include "lifecycle/models/planning_reads.h"

#include "lifecycle/engine/snapshot/id_map.h"
#include "lifecycle/engine/snapshot/record_read_beside.h"
#include "lifecycle/engine/snapshot/work_table_reads.h"
#include "record/database/live_select.h"
#include "record/database/row_cells.h"
#include "record/database/sqlite_database.h"
#include "record/queries/read_order.h"
#include "record/store_enum.h"
#include "record/store_session.h"
#include "record/types/event.h"
#include "record/types/outcome_story.h"
#include "record/types/stretch.h"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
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

// Of a row, the one id the join follows from it: a show's story, a
// question's conversation, a subtask's story, a phase's epic.
using Links = IdMap<QUuid>;

// The rows the join needs that no read of the items waits for. The
// conversations are those about any subject, the open items' picked out
// by the join. The shows and questions are those an open input of their
// kind is about, the subtasks and phases looked up for every deferral;
// each is used only for an input or deferral about no open item or its
// conversation.
struct Unjoined {
    std::vector<std::pair<QUuid, PlanningReads::Conversation>> conversations;
    std::vector<Input> inputs;
    Links shows;
    Links questions;
    std::vector<Stretch> working;
    std::vector<Prototype> prototypes;
    std::vector<Event> deferrals;
    Links subtasks;
    Links phases;
    std::vector<OutcomeStory> outcomeStories;
};

// The live rows of `ids` with the id in `column` each points at, read by
// place: the join takes nothing else of them, and decoding thousands of
// shows and questions whole cost more than the rest of their part.
Links linksOf(StoreSession &session, std::string_view table, std::string_view column, const std::vector<QUuid> &ids)
{
    Links links;
    if (ids.empty())
        return links;
    links.reserve(ids.size());
    auto [placeholders, values] = StoreSession::list(ids);
    // In the order of the ids' index, which SQLite then finds already sorted.
    session.database().forEachCells("SELECT id, " + std::string(column) + " FROM " + std::string(table)
                                        + " WHERE deleted_at IS NULL AND id IN (" + placeholders + ") ORDER BY id",
                                    values, table,
                                    [&links](const RowCells &row) { links.emplace(row.uuidAt(0), row.uuidAt(1)); });
    return links;
}

// The live rows of `table` that open inputs about `kind` are about, with
// the id in `column` each points at. An input's kind names what it is
// about, so only a look or a direction can be about a show and only an
// answer about a question: looking every open input's subject up in both
// tables, its id bound into the statement, cost more than reading the
// inputs themselves.
Links linksOfOpenInputs(StoreSession &session, std::string_view table, std::string_view column,
                        InputAboutKind kind)
{
    Links links;
    const std::string target(table);
    session.database().forEachCells(
        "SELECT " + target + ".id, " + target + "." + std::string(column) + " FROM inputs JOIN " + target + " ON "
            + target + ".id = inputs.about_id WHERE inputs.deleted_at IS NULL AND inputs.answered_at IS NULL"
            + " AND inputs.about_kind = ? AND " + target + ".deleted_at IS NULL",
        {sql(kind)}, table, [&links](const RowCells &row) { links.emplace(row.uuidAt(0), row.uuidAt(1)); });
    return links;
}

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
    reads.open = openItems(session);
}

// The conversations about any subject, so that they are read beside the
// items rather than after them, with only what a row takes of them. Picking
// the open items' in the statement scanned the whole items table once more.
void readConversations(StoreSession &session, Unjoined &rows)
{
    session.database().forEachCells(
        "SELECT about_id, id, role FROM conversations WHERE deleted_at IS NULL AND about_id IS NOT NULL"
        " ORDER BY opened_at, rowid",
        {}, "conversations", [&rows](const RowCells &row) {
            rows.conversations.push_back({row.uuidAt(0), {row.uuidAt(1), row.requiredEnumAt<ConversationRole>(2)}});
        });
}

void readInputs(StoreSession &session, Unjoined &rows)
{
    rows.inputs = selectLive<Input>(session, "answered_at IS NULL", "opened_at, rowid");
    rows.shows = linksOfOpenInputs(session, "shows", "story_id", InputAboutKind::show);
    rows.questions = linksOfOpenInputs(session, "questions", "conversation_id", InputAboutKind::question);
}

void readRest(StoreSession &session, Unjoined &rows)
{
    rows.working = selectLive<Stretch>(session, "kind = 'working' AND ended_at IS NULL", "created_at, id");
    rows.prototypes = selectLive<Prototype>(session, "burnt_at IS NULL", "created_at, id");
    // Through the whole table in rowid order and sorted after: in the
    // order of the times, SQLite walked the times' index and looked up
    // every event of the record to find the few deferrals among them.
    rows.deferrals = selectLiveInOrder<Event>(
        session, "kind = ?", "at, created_at, rowid",
        [](const Event &event) { return std::pair(event.at, event.createdAt); }, {sql(EventKind::itemDeferred)});
    const std::vector<QUuid> subjects = distinctIDs(rows.deferrals, &Event::subjectID);
    rows.subtasks = linksOf(session, "subtasks", "story_id", subjects);
    rows.phases = linksOf(session, "phases", "epic_id", subjects);
    rows.outcomeStories = selectLive<OutcomeStory>(session, "item_id IS NOT NULL", "position");
}

void joinOpenInputs(const Unjoined &rows, const Owners &subjects, const OpenItems &items, PlanningReads &reads)
{
    for (const Input &input : rows.inputs) {
        std::vector<QUuid> about;
        if (const auto *owners = ownersOf(subjects, input.aboutID)) {
            about = *owners;
        } else {
            if (auto show = rows.shows.find(input.aboutID); show != rows.shows.end() && items.contains(show->second))
                addOnce(about, show->second);
            if (auto question = rows.questions.find(input.aboutID); question != rows.questions.end())
                if (const auto *asking = ownersOf(subjects, question->second))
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
                addOnce(about, subtask->second);
            if (auto phase = rows.phases.find(event.subjectID); phase != rows.phases.end())
                addOnce(about, phase->second);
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
        [&rows](StoreSession &reading) { readConversations(reading, rows); },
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
    for (const Item &item : reads.open)
        items.insert(item.id);
    for (const auto &[about, conversation] : rows.conversations)
        if (items.contains(about))
            reads.conversations[about].push_back(conversation);
    Owners subjects;
    subjects.reserve(2 * reads.open.size());
    for (const Item &item : reads.open) {
        own(subjects, item.id, item.id);
        if (auto found = reads.conversations.find(item.id); found != reads.conversations.end())
            for (const PlanningReads::Conversation &conversation : found->second)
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
