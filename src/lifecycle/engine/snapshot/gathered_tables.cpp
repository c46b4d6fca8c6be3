#include "lifecycle/engine/snapshot/gathered_tables.h"

#include "lifecycle/engine/snapshot/pool_shared_run.h"
#include "lifecycle/engine/snapshot/record_read_beside.h"
#include "record/database/live_select.h"
#include "record/database/sqlite_database.h"
#include "record/queries/read_order.h"
#include "record/row.h"
#include "record/store_session.h"
#include "record/types/question.h"

#include <QHash>

#include <exception>
#include <functional>
#include <iterator>
#include <memory>

namespace quorl {

namespace {

// The links that `statement` reads as (key, target id) pairs, each leading
// to the place of its target among `targets`; links to rows not among them
// are left out.
template<typename T>
std::vector<GatheredLink> gatheredLinks(StoreSession &session, const std::vector<T> &targets, const char *statement,
                                        const char *table)
{
    QHash<QUuid, std::size_t> places;
    places.reserve(qsizetype(targets.size()));
    for (std::size_t index = 0; index < targets.size(); ++index)
        places.insert(targets[index].id, index);
    std::vector<GatheredLink> links;
    session.database().forEachRow(statement, {}, table, [&](const Row &row) {
        if (const auto found = places.constFind(row.uuidAt(1)); found != places.cend())
            links.push_back({row.uuidAt(0), *found});
    });
    return links;
}

} // namespace

GatheredTables gatheredTables(StoreSession &session)
{
    GatheredTables tables;
    struct Step {
        std::function<void(StoreSession &)> read;
        bool beside;
    };
    const Step steps[] = {
        {[&tables](StoreSession &reading) { tables.items = gatheredItems(reading); }, false},
        // Live positions are unique within an epic and a story, and only the
        // rows of one epic or story are ever taken together.
        {[&tables](StoreSession &reading) {
             tables.phases = selectLiveInOrder<Phase>(reading, "1", "position",
                                                      [](const Phase &phase) { return phase.position; });
         },
         false},
        {[&tables](StoreSession &reading) { tables.subtasks = liveSubtasks(reading); }, false},
        {[&tables](StoreSession &reading) { tables.shows = liveShows(reading); }, false},
        {[&tables](StoreSession &reading) { tables.completions = unvoidedCompletions(reading); }, true},
        {[&tables](StoreSession &reading) {
             tables.conversations = selectLiveInOrder<RoleConversation>(
                 reading, "1", "opened_at, rowid",
                 [](const RoleConversation &conversation) { return conversation.openedAt; });
         },
         false},
        {[&tables](StoreSession &reading) { tables.stretches = liveStretchSpans(reading); }, true},
        {[&tables](StoreSession &reading) {
             tables.openInputs = selectLiveInOrder<Input>(reading, "answered_at IS NULL", "opened_at, rowid",
                                                          [](const Input &input) { return input.openedAt; });
         },
         false},
        {[&tables](StoreSession &reading) { tables.events = warningsAndVerdicts(reading); }, true},
        {[&tables](StoreSession &reading) { tables.tests = selectLive<ProjectTest>(reading, "1", "name, rowid"); },
         false},
        {[&tables](StoreSession &reading) { tables.scopes = selectLive<Scope>(reading, "1", "name, rowid"); }, false},
        // Of the links the load reads only the two ids, by their places in
        // the statement.
        {[&tables](StoreSession &reading) {
             tables.selected = gatheredLinks(
                 reading, tables.tests,
                 "SELECT item_id, test_id FROM story_tests WHERE deleted_at IS NULL AND selected = 1 ORDER BY rowid",
                 "story_tests");
         },
         false},
        {[&tables](StoreSession &reading) {
             tables.linkedScopes = gatheredLinks(
                 reading, tables.scopes,
                 "SELECT item_id, scope_id FROM item_scopes WHERE deleted_at IS NULL ORDER BY rowid", "item_scopes");
         },
         false},
        {[&tables](StoreSession &reading) {
             tables.findings = selectLive<Finding>(reading,
                                                   "id IN (SELECT about_id FROM inputs WHERE kind = 'housekeeping' "
                                                   "AND answered_at IS NULL AND deleted_at IS NULL)",
                                                   "rowid");
         },
         true},
        {[&tables](StoreSession &reading) {
             for (const Question &question : selectLive<Question>(reading, "1", "rowid"))
                 tables.questions.push_back({question.conversationID, question.id});
         },
         false},
        // The history of a story takes in its subtasks and that of an epic
        // its phases, deleted ones too.
        {[&tables](StoreSession &reading) {
             for (const char *statement :
                  {"SELECT id, story_id AS parent FROM subtasks", "SELECT id, epic_id AS parent FROM phases"})
                 reading.database().forEachRow(statement, {}, "pieces", [&tables](const Row &row) {
                     const QUuid parent = row.uuid("parent");
                     tables.pieces.push_back({parent, row.uuid("id")});
                 });
         },
         false},
        {[&tables](StoreSession &reading) {
             tables.runs = selectLive<GateRun>(reading, "1", "started_at DESC, created_at DESC, rowid DESC");
         },
         false},
    };

    const std::unique_ptr<RecordReadBeside> beside = RecordReadBeside::open(session);
    if (!beside) {
        for (const Step &step : steps)
            step.read(session);
        return tables;
    }
    // Each side reads its steps in order and stops at its first failure; the
    // steps before the first failure in the whole order have all been read
    // then, by one side or the other.
    std::vector<std::exception_ptr> errors(std::size(steps));
    runSharedWithPool(2, 1, [&](std::size_t side) {
        const bool besideSide = side == 1;
        StoreSession &reading = besideSide ? beside->session() : session;
        for (std::size_t index = 0; index < std::size(steps); ++index) {
            if (steps[index].beside != besideSide)
                continue;
            try {
                steps[index].read(reading);
            } catch (...) {
                errors[index] = std::current_exception();
                return;
            }
        }
    });
    for (const std::exception_ptr &error : errors)
        if (error)
            std::rethrow_exception(error);
    return tables;
}

} // namespace quorl
