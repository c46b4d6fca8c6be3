#include "lifecycle/engine/snapshot/work_table_reads.h"

#include "core/quorl_error.h"
#include "record/database/live_select.h"
#include "record/database/sqlite_database.h"
#include "record/queries/backlog_order.h"
#include "record/queries/read_order.h"
#include "record/queries/work_queries.h"
#include "record/row.h"
#include "record/store_record.h"
#include "record/store_session.h"

#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

namespace quorl {

namespace {

// The live stretches with only the columns the load reads, in `order`: a
// large record holds more stretches than all else the load reads together.
std::vector<Stretch> stretchSpans(StoreSession &session, std::string_view order)
{
    std::vector<Stretch> stretches;
    // The ids are not read; none is drawn for each stretch either.
    const RecordDecoding decoding;
    session.database().forEachRow(
        "SELECT subject_kind, subject_id, kind, started_at, ended_at, input_tokens, output_tokens, cache_read_tokens,"
        " cache_write_tokens FROM stretches WHERE deleted_at IS NULL ORDER BY " + std::string(order),
        {}, "stretches", [&stretches](const Row &row) {
            // By the places of the statement's columns.
            const TokenCount tokens{row.integerAt(5), row.integerAt(6), row.integerAt(7), row.integerAt(8)};
            stretches.emplace_back(row.requiredEnumAt<StretchSubjectKind>(0), row.uuidAt(1),
                                   row.requiredEnumAt<StretchKind>(2), row.dateAt(3), row.optionalDateAt(4), tokens);
        });
    return stretches;
}

// With only the columns the load reads, in `order`.
std::vector<Event> eventsForTheLoad(StoreSession &session, std::string_view order)
{
    std::vector<Event> events;
    session.database().forEachRow(
        "SELECT at, kind, subject_kind, subject_id, detail, created_at FROM events WHERE deleted_at IS NULL AND "
        "(kind = 'warning' OR (kind = 'verdict' AND (subject_id IN (SELECT id FROM epics) OR subject_id IN "
        "(SELECT id FROM phases)))) ORDER BY "
            + std::string(order),
        {}, "events", [&events](const Row &row) {
            // By the places of the statement's columns.
            Event event(row.dateAt(0), row.requiredEnumAt<EventKind>(1), row.requiredEnumAt<EventSubjectKind>(2),
                        row.uuidAt(3), std::nullopt, std::nullopt, row.optionalTextAt(4));
            event.createdAt = row.dateAt(5);
            events.push_back(std::move(event));
        });
    return events;
}

} // namespace

std::vector<Stretch> liveStretchSpans(StoreSession &session)
{
    try {
        std::vector<Stretch> stretches = stretchSpans(session, "rowid");
        putInKeyOrder(stretches, [](const Stretch &stretch) { return stretch.startedAt; });
        return stretches;
    } catch (const QuorlError &) {
        return stretchSpans(session, "started_at, rowid");
    }
}

std::vector<Event> warningsAndVerdicts(StoreSession &session)
{
    try {
        std::vector<Event> events = eventsForTheLoad(session, "rowid");
        putInKeyOrder(events, [](const Event &event) { return std::pair(event.at, event.createdAt); });
        return events;
    } catch (const QuorlError &) {
        return eventsForTheLoad(session, "at, created_at, rowid");
    }
}

namespace {

constexpr const char *plannedItems = "epic_id IS NOT NULL OR phase_id IS NOT NULL";
// The items of one phase share its position, so in the epics' order they
// stand in the phases' order.
constexpr const char *plannedOrder
    = "(SELECT position FROM phases WHERE phases.id = items.phase_id), plan_order, created_at, rowid";

// Both sets in one read, each put in its order in memory: the items are the
// widest rows the load reads, and the plan's order made SQLite sort them
// after looking up each one's phase.
GatheredItems itemsInBothOrders(StoreSession &session)
{
    // Deleted phases too, as the order's lookup finds them.
    std::map<QUuid, std::int64_t> positions;
    session.database().forEachRow("SELECT id, position FROM phases", {}, "phases", [&positions](const Row &row) {
        positions.emplace(row.uuidAt(0), row.integerAt(1));
    });
    GatheredItems items;
    items.stories.emplace();
    for (Item &item : selectLive<Item>(session, std::string(plannedItems) + " OR resolution = ?", "rowid",
                                       {sql(Resolution::story)})) {
        if (item.resolution == Resolution::story)
            items.stories->push_back(item);
        if (item.epicID || item.phaseID)
            items.planned.push_back(std::move(item));
    }
    putInKeyOrder(items.planned, [&positions](const Item &item) {
        std::optional<std::int64_t> position;
        if (item.phaseID)
            if (const auto found = positions.find(*item.phaseID); found != positions.end())
                position = found->second;
        return std::tuple(position, item.planOrder, item.createdAt);
    });
    putInKeyOrder(*items.stories, backlogKey);
    return items;
}

} // namespace

GatheredItems gatheredItems(StoreSession &session)
{
    try {
        return itemsInBothOrders(session);
    } catch (const QuorlError &) {
        // A row that cannot be read fails the load as the two reads in
        // their own orders fail on it, each where the load makes it.
        return {selectLive<Item>(session, plannedItems, plannedOrder), std::nullopt};
    }
}

} // namespace quorl
