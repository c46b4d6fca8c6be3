#include "lifecycle/engine/snapshot/gathered_tables.h"

#include "lifecycle/engine/snapshot/pool_shared_run.h"
#include "lifecycle/engine/snapshot/record_read_beside.h"
#include "record/database/live_select.h"
#include "record/database/row_cells.h"
#include "record/database/sqlite_database.h"
#include "record/queries/read_order.h"
#include "record/releases/release_queries.h"
#include "record/row.h"
#include "record/store_session.h"
#include "record/types/question.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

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
    session.database().forEachCells(statement, {}, table, [&](const RowCells &row) {
        if (const auto found = places.constFind(row.uuidAt(1)); found != places.cend())
            links.push_back({row.uuidAt(0), *found});
    });
    return links;
}

// How many parts of their rowids the largest tables are read in, each part
// on a connection of its own: the stretches, the largest table, in as many
// as the events and the items together, so that the parts of them all
// take about alike and the connections end about together.
constexpr std::size_t itemParts = 2;
constexpr std::size_t subtaskParts = 2;
constexpr std::size_t showParts = 2;
constexpr std::size_t completionParts = 2;
constexpr std::size_t stretchParts = 4;
constexpr std::size_t eventParts = 2;

// The tables in the order of reading one table after the other, which is
// also the order in which their failures count: the last three as the load
// reads them once the others are in. A table read in parts stands with all
// its parts, in the order of their rowids.
namespace table {
enum : std::size_t {
    items,
    phases = items + itemParts,
    subtasks,
    shows = subtasks + subtaskParts,
    completions = shows + showParts,
    conversations = completions + completionParts,
    stretches,
    openInputs = stretches + stretchParts,
    events,
    tests = events + eventParts,
    scopes,
    selected,
    linkedScopes,
    findings,
    questions,
    pieces,
    runs,
    released,
    surfaces,
    epics,
    count
};
} // namespace table

// The turns in which the connections take the reads, each free connection
// the next: the longest reads first, so that they end about together
// however the record's tables weigh against each other. A link's read
// comes in one turn after the read of the table it leads into.
std::vector<std::vector<std::size_t>> readingTurns()
{
    std::vector<std::vector<std::size_t>> turns;
    for (const auto &[first, parts] : {std::pair(table::items, itemParts), std::pair(table::stretches, stretchParts),
                                       std::pair(table::events, eventParts), std::pair(table::subtasks, subtaskParts),
                                       std::pair(table::completions, completionParts), std::pair(table::shows, showParts)})
        for (std::size_t part = 0; part < parts; ++part)
            turns.push_back({first + part});
    turns.insert(turns.end(), {{table::tests, table::selected}, {table::conversations}, {table::openInputs},
                               {table::scopes, table::linkedScopes}, {table::findings}, {table::phases}, {table::runs},
                               {table::epics}, {table::released}, {table::pieces}, {table::surfaces},
                               {table::questions}});
    return turns;
}

// A table read in parts of its rowids: the read of each part, on a
// connection of its own, and the joining of them all, in the order of their
// rowids, by whichever read ends last. Lives as long as the reads it makes.
template<typename Part>
class InParts {
public:
    // Sets the reads of the `count` parts from `first` on.
    template<typename Read, typename Join>
    InParts(std::function<void(StoreSession &)> *first, std::size_t count, Read read, Join join) : m_parts(count)
    {
        for (std::size_t index = 0; index < count; ++index)
            first[index] = [this, read, join, index](StoreSession &reading) {
                m_parts[index] = read(reading, RowidPart{index, m_parts.size()});
                if (++m_in == m_parts.size())
                    join(std::move(m_parts));
            };
    }
    InParts(const InParts &) = delete;
    InParts &operator=(const InParts &) = delete;

private:
    std::vector<Part> m_parts;
    std::atomic<std::size_t> m_in{0};
};

} // namespace

GatheredTables gatheredTables(StoreSession &session, const std::function<void(GatheredTable, GatheredTables &)> &landed)
{
    GatheredTables tables;
    const auto land = [&tables, &landed](GatheredTable table) { landed(table, tables); };
    // What joins the parts of a table read in parts: `join` puts them into
    // the table's place, which is then handed over.
    const auto joinedInto = [&tables, &land](auto member, GatheredTable table, auto join) {
        return [&tables, &land, member, table, join](auto parts) {
            tables.*member = join(std::move(parts));
            land(table);
        };
    };
    std::function<void(StoreSession &)> reads[table::count];
    // The items, the subtasks, the shows, the completions, the stretches and
    // the events are each read in parts of their rowids on several
    // connections.
    InParts<ItemsOfPart> itemReads(&reads[table::items], itemParts, itemsOfPart,
                                   joinedInto(&GatheredTables::items, GatheredTable::items, joinedItems));
    // Live positions are unique within an epic and a story, and only the rows
    // of one epic or story are ever taken together.
    reads[table::phases] = [&tables, &land](StoreSession &reading) {
        tables.phases
            = selectLiveInOrder<Phase>(reading, "1", "position", [](const Phase &phase) { return phase.position; });
        land(GatheredTable::phases);
    };
    InParts<RowsOfPart<Subtask>> subtaskReads(
        &reads[table::subtasks], subtaskParts, liveSubtasksOfPart,
        joinedInto(&GatheredTables::subtasks, GatheredTable::subtasks, joinedSubtasks));
    InParts<RowsOfPart<Show>> showReads(&reads[table::shows], showParts, liveShowsOfPart,
                                        joinedInto(&GatheredTables::shows, GatheredTable::shows, joinedShows));
    InParts<RowsOfPart<StageCompletion>> completionReads(
        &reads[table::completions], completionParts, unvoidedCompletionsOfPart,
        joinedInto(&GatheredTables::completions, GatheredTable::completions, joinedCompletions));
    reads[table::conversations] = [&tables, &land](StoreSession &reading) {
        tables.conversations = selectLiveInOrder<RoleConversation>(
            reading, "1", "opened_at, rowid",
            [](const RoleConversation &conversation) { return conversation.openedAt; });
        land(GatheredTable::conversations);
    };
    InParts<RowsOfPart<StretchSpan>> stretchReads(
        &reads[table::stretches], stretchParts, stretchSpansOfPart,
        joinedInto(&GatheredTables::stretches, GatheredTable::stretches, joinedStretchSpans));
    reads[table::openInputs] = [&tables, &land](StoreSession &reading) {
        tables.openInputs = selectLiveInOrder<Input>(reading, "answered_at IS NULL", "opened_at, rowid",
                                                     [](const Input &input) { return input.openedAt; });
        land(GatheredTable::openInputs);
    };
    InParts<RowsOfPart<Event>> eventReads(
        &reads[table::events], eventParts, warningsAndVerdictsOfPart,
        joinedInto(&GatheredTables::events, GatheredTable::events, joinedWarningsAndVerdicts));
    reads[table::tests] = [&tables](StoreSession &reading) {
        tables.tests = selectLive<ProjectTest>(reading, "1", "name, rowid");
    };
    reads[table::scopes] = [&tables](StoreSession &reading) {
        tables.scopes = selectLive<Scope>(reading, "1", "name, rowid");
    };
    // Of the links the load reads only the two ids, by their places in the
    // statement. A link's read is the last to look at the table it leads
    // into, which it follows in the same turn.
    reads[table::selected] = [&tables, &land](StoreSession &reading) {
        tables.selected = gatheredLinks(
            reading, tables.tests,
            "SELECT item_id, test_id FROM story_tests WHERE deleted_at IS NULL AND selected = 1 ORDER BY rowid",
            "story_tests");
        land(GatheredTable::tests);
        land(GatheredTable::selected);
    };
    reads[table::linkedScopes] = [&tables, &land](StoreSession &reading) {
        tables.linkedScopes = gatheredLinks(
            reading, tables.scopes, "SELECT item_id, scope_id FROM item_scopes WHERE deleted_at IS NULL ORDER BY rowid",
            "item_scopes");
        land(GatheredTable::scopes);
        land(GatheredTable::linkedScopes);
    };
    reads[table::findings] = [&tables, &land](StoreSession &reading) {
        tables.findings = selectLive<Finding>(reading,
                                              "id IN (SELECT about_id FROM inputs WHERE kind = 'housekeeping' "
                                              "AND answered_at IS NULL AND deleted_at IS NULL)",
                                              "rowid");
        land(GatheredTable::findings);
    };
    reads[table::questions] = [&tables, &land](StoreSession &reading) {
        for (const Question &question : selectLive<Question>(reading, "1", "rowid"))
            tables.questions.push_back({question.conversationID, question.id});
        land(GatheredTable::questions);
    };
    // The history of a story takes in its subtasks and that of an epic its
    // phases, deleted ones too. The live ones are among the tables read
    // whole, so only the deleted ones are read here.
    reads[table::pieces] = [&tables, &land](StoreSession &reading) {
        for (const char *statement : {"SELECT id, story_id AS parent FROM subtasks WHERE deleted_at IS NOT NULL",
                                      "SELECT id, epic_id AS parent FROM phases WHERE deleted_at IS NOT NULL"})
            reading.database().forEachCells(statement, {}, "pieces", [&tables](const RowCells &row) {
                // The parent is read first, as the reads by name read it.
                const QUuid parent = row.uuidAt(1);
                tables.deletedPieces.push_back({parent, row.uuidAt(0)});
            });
        land(GatheredTable::deletedPieces);
    };
    reads[table::runs] = [&tables, &land](StoreSession &reading) {
        tables.runs = selectLive<GateRun>(reading, "1", "started_at DESC, created_at DESC, rowid DESC");
        land(GatheredTable::runs);
    };
    reads[table::released] = [&tables, &land](StoreSession &reading) {
        tables.released = epicReleaseTimes(reading);
        land(GatheredTable::released);
    };
    reads[table::surfaces] = [&tables, &land](StoreSession &reading) {
        tables.surfaces = reading.list<Surface>();
        land(GatheredTable::surfaces);
    };
    reads[table::epics] = [&tables, &land](StoreSession &reading) {
        tables.epics = reading.list<Epic>();
        land(GatheredTable::epics);
    };

    // The connections share the reads about evenly, each of the longest a
    // turn of its own.
    const std::unique_ptr<RecordReadBeside> beside
        = RecordReadBeside::open(session, RecordReadBeside::sharedConnections() - 1);
    if (!beside) {
        // Another connection may commit between two tables; one read
        // transaction around them all keeps the snapshot to one state.
        session.reading([&session, &reads] {
            for (const std::function<void(StoreSession &)> &read : reads)
                read(session);
        });
        return tables;
    }
    // A read that fails leaves the reads after it in the order untaken, but
    // every read before it is still made, by one connection or the other:
    // then the first failure in that order is the one a read of one table
    // after the other meets first.
    std::vector<std::exception_ptr> errors(table::count);
    std::atomic<std::size_t> firstFailure{table::count};
    static const std::vector<std::vector<std::size_t>> turns = readingTurns();
    std::atomic<std::size_t> nextTurn{0};
    runSharedWithPool(beside->count() + 1, 1, [&](std::size_t side) {
        StoreSession &reading = side == 0 ? session : beside->session(side - 1);
        for (std::size_t turn = nextTurn++; turn < turns.size(); turn = nextTurn++) {
            for (const std::size_t read : turns[turn]) {
                if (read > firstFailure)
                    break;
                try {
                    reads[read](reading);
                } catch (...) {
                    errors[read] = std::current_exception();
                    for (std::size_t first = firstFailure; read < first;)
                        firstFailure.compare_exchange_weak(first, read);
                    break;
                }
            }
        }
    });
    for (const std::exception_ptr &error : errors)
        if (error)
            std::rethrow_exception(error);
    return tables;
}

} // namespace quorl
