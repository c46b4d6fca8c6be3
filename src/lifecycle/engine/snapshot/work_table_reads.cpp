#include "lifecycle/engine/snapshot/work_table_reads.h"

#include "core/quorl_error.h"
#include "lifecycle/engine/snapshot/id_map.h"
#include "record/database/live_select.h"
#include "record/database/row_cells.h"
#include "record/database/sqlite_database.h"
#include "record/queries/backlog_order.h"
#include "record/queries/read_order.h"
#include "record/queries/work_queries.h"
#include "record/row.h"
#include "record/store_record.h"
#include "record/store_session.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

namespace quorl {

namespace {

// Makes room ahead for `rows` rows, at most a quarter gigabyte of them: the
// room comes from the largest rowid, which a row given a huge one puts far
// above the rows there are, and room never filled is never touched.
template<typename T>
void makeRoom(std::vector<T> &records, std::size_t rows)
{
    constexpr std::size_t mostBytes = std::size_t(256) << 20;
    records.reserve(std::min(rows, mostBytes / sizeof(T)));
}

// The live stretches with only the columns the load reads, in `order`, in
// a list with room for `expected` from the start.
std::vector<StretchSpan> stretchSpans(StoreSession &session, std::string_view order, std::string_view condition = "1",
                                      std::size_t expected = 0)
{
    std::vector<StretchSpan> stretches;
    makeRoom(stretches, expected);
    session.database().forEachCells(
        "SELECT subject_kind, subject_id, kind, started_at, ended_at, input_tokens, output_tokens, cache_read_tokens,"
        " cache_write_tokens FROM stretches WHERE deleted_at IS NULL AND (" + std::string(condition) + ") ORDER BY "
            + std::string(order),
        {}, "stretches", [&stretches](const RowCells &row) {
            // By the places of the statement's columns, in the order the
            // store's decoding reads them, so that a row failing in several
            // is refused for the same column.
            const auto subjectKind = row.requiredEnumAt<StretchSubjectKind>(0);
            const QUuid subjectID = row.uuidAt(1);
            const auto kind = row.requiredEnumAt<StretchKind>(2);
            const Date startedAt = row.dateAt(3);
            const std::optional<Date> endedAt = row.optionalDateAt(4);
            const TokenCount tokens{row.integerAt(5), row.integerAt(6), row.integerAt(7), row.integerAt(8)};
            stretches.push_back({subjectID, subjectKind, kind, startedAt, endedAt, tokens});
        });
    return stretches;
}

// The key of the stretches' order bar the last rowid.
Date stretchStart(const StretchSpan &stretch)
{
    return stretch.startedAt;
}

// Two runs of a table's rows, each in the order of `keyOf` with ties in
// rowid order, every rowid of `earlier` before those of `later`, as one
// list in that order: a stable merge, which takes the earlier run's row of
// two alike. `later` is appended to `earlier` in place, so room made in it
// from the start is used, and runs that stand in order already, as rows
// written in the order of their times mostly do, are only joined. Others
// are merged by their places and moved there in the list itself: a merge
// into a buffer made a second copy of tens of megabytes of rows, each page
// of it new.
template<typename T, typename KeyOf>
std::vector<T> mergedInOrder(std::vector<T> earlier, std::vector<T> later, KeyOf keyOf)
{
    const std::size_t split = earlier.size();
    earlier.insert(earlier.end(), std::make_move_iterator(later.begin()), std::make_move_iterator(later.end()));
    const std::size_t size = earlier.size();
    if (split == 0 || split == size || !(keyOf(earlier[split]) < keyOf(earlier[split - 1])))
        return earlier;
    std::vector<std::size_t> reads;
    reads.reserve(size);
    std::size_t first = 0;
    std::size_t second = split;
    while (first < split || second < size) {
        const bool takeSecond = first == split || (second < size && keyOf(earlier[second]) < keyOf(earlier[first]));
        reads.push_back(takeSecond ? second++ : first++);
    }
    putInPlaces(earlier, std::move(reads));
    return earlier;
}

// An event from the load's columns, starting at the place `first`.
Event eventByPlace(const RowCells &row, std::size_t first)
{
    Event event(row.dateAt(first), row.requiredEnumAt<EventKind>(first + 1),
                row.requiredEnumAt<EventSubjectKind>(first + 2), row.uuidAt(first + 3), std::nullopt, std::nullopt,
                row.optionalTextAt(first + 4));
    event.createdAt = row.dateAt(first + 5);
    return event;
}

constexpr std::string_view loadColumns = "at, kind, subject_kind, subject_id, detail, created_at";

// With only the columns the load reads, in `order`.
std::vector<Event> eventsForTheLoad(StoreSession &session, std::string_view order)
{
    std::vector<Event> events;
    // As for the stretches: the ids are not read, so none is drawn.
    const RecordDecoding decoding;
    session.database().forEachCells(
        "SELECT " + std::string(loadColumns)
            + " FROM events WHERE deleted_at IS NULL AND (kind = 'warning' OR (kind = 'verdict' AND (subject_id IN "
              "(SELECT id FROM epics) OR subject_id IN (SELECT id FROM phases)))) ORDER BY "
            + std::string(order),
        {}, "events", [&events](const RowCells &row) { events.push_back(eventByPlace(row, 0)); });
    return events;
}

// The same events among the rowids that `rowids` takes, in rowid order, the
// warnings and the verdicts read apart: in one statement every verdict,
// most of them about stories, looked up its subject among the epics and
// the phases, while the verdicts' own statement finds those about epics
// and phases through the events' subject index.
std::vector<Event> eventsForTheLoadInRowidOrder(StoreSession &session, std::string_view rowids)
{
    const RecordDecoding decoding;
    const auto read = [&session, rowids](std::string_view condition) {
        std::vector<std::pair<std::int64_t, Event>> events;
        session.database().forEachCells("SELECT rowid, " + std::string(loadColumns)
                                            + " FROM events WHERE deleted_at IS NULL AND " + std::string(condition)
                                            + " AND (" + std::string(rowids) + ") ORDER BY rowid",
                                        {}, "events", [&events](const RowCells &row) {
                                            events.emplace_back(row.integerAt(0), eventByPlace(row, 1));
                                        });
        return events;
    };
    std::vector<std::pair<std::int64_t, Event>> warnings = read("kind = 'warning'");
    std::vector<std::pair<std::int64_t, Event>> verdicts
        = read("kind = 'verdict' AND subject_id IN (SELECT id FROM epics UNION ALL SELECT id FROM phases)");
    std::vector<Event> events;
    events.reserve(warnings.size() + verdicts.size());
    auto warning = warnings.begin();
    auto verdict = verdicts.begin();
    while (warning != warnings.end() || verdict != verdicts.end()) {
        const bool takeWarning
            = verdict == verdicts.end() || (warning != warnings.end() && warning->first < verdict->first);
        events.push_back(std::move(takeWarning ? (warning++)->second : (verdict++)->second));
    }
    return events;
}

// The head every whole-row read below puts first.
constexpr std::string_view wholeRowHead = "id, created_at, updated_at, deleted_at, ";

// The record's four common fields from the head's places, read after the
// record's own fields as the decoders by name read them, so that a row
// failing in both is refused for the same column.
template<typename R>
R stampedFromHead(const RowCells &row, R record)
{
    record.id = row.uuidAt(0);
    record.createdAt = row.dateAt(1);
    record.updatedAt = row.dateAt(2);
    record.deletedAt = row.optionalDateAt(3);
    return record;
}

// The live rows of `table` that meet `condition`, with `columns` after the
// head, decoded by place, as the statement orders them `by`.
template<typename T, typename Decode>
std::vector<T> wholeRowsRead(StoreSession &session, std::string_view table, std::string_view columns,
                             std::string_view condition, std::string_view by, Decode decode, std::size_t expected = 0)
{
    std::vector<T> records;
    makeRoom(records, expected);
    const RecordDecoding decoding;
    session.database().forEachCells("SELECT " + std::string(wholeRowHead) + std::string(columns) + " FROM "
                                        + std::string(table) + " WHERE deleted_at IS NULL AND ("
                                        + std::string(condition) + ") ORDER BY " + std::string(by),
                                    {}, table, [&](const RowCells &row) { records.push_back(decode(row)); });
    return records;
}

// The live rows of `table` that meet `condition`, with `columns` after the
// head, decoded by place and put in `order`, whose key bar the last rowid
// `keyOf` gives. Read in rowid order and sorted in memory, as
// selectLiveInOrder reads; a row that cannot be read makes the statement
// that sorts by itself run, so the failure is that of the first such row in
// that order. The list has room for `expected` rows from the start.
template<typename T, typename Decode, typename KeyOf>
std::vector<T> wholeRowsInOrder(StoreSession &session, std::string_view table, std::string_view columns,
                                std::string_view condition, std::string_view order, Decode decode, KeyOf keyOf,
                                std::size_t expected = 0)
{
    try {
        std::vector<T> records = wholeRowsRead<T>(session, table, columns, condition, "rowid", decode, expected);
        putInKeyOrder(records, keyOf);
        return records;
    } catch (const QuorlError &) {
        return wholeRowsRead<T>(session, table, columns, condition, order, decode, expected);
    }
}

// The condition that takes the part of the table's rowids: the part below
// a bound and the next one above it share the very bound, so every rowid
// lies in one part. The largest rowid, where below zero, counts as zero, so
// that the bounds rise with the parts however the rowids lie.
std::string partOfRowids(std::string_view table, RowidPart part)
{
    const auto bound = [&table, &part](std::size_t parts) {
        return "max(0, (SELECT max(rowid) FROM " + std::string(table) + ")) * " + std::to_string(parts) + " / "
             + std::to_string(part.count);
    };
    std::string condition = "1";
    if (part.index > 0)
        condition += " AND rowid > " + bound(part.index);
    if (part.index + 1 < part.count)
        condition += " AND rowid <= " + bound(part.index + 1);
    return condition;
}

// As many rows as the table may hold, its largest rowid: a list with room
// for them from the start is never moved as it grows, and at tens of
// thousands of rows the growing and the copies, each page of them new, took
// a good part of the reading.
std::size_t roomForTable(StoreSession &session, std::string_view table)
{
    return std::size_t(std::max<std::int64_t>(
        session.database().queryInt("SELECT max(rowid) FROM " + std::string(table)).value_or(0), 0));
}

// As many rows as a part of the table's rowids may hold, and for the first
// part as many as the whole table, which the join appends to in place.
std::size_t roomForPart(StoreSession &session, std::string_view table, RowidPart part)
{
    const std::size_t last = roomForTable(session, table);
    return part.index == 0 ? last : last / part.count + 1;
}

// As wholeRowsInOrder, of the part of the rowids; where a row of the part
// cannot be read, the whole table is read in `order` and marked so, failing
// as the read in the store's order fails, on the first such row in that
// order.
template<typename T, typename Decode, typename KeyOf>
RowsOfPart<T> wholeRowsOfPart(StoreSession &session, std::string_view table, std::string_view columns,
                              std::string_view condition, std::string_view order, Decode decode, KeyOf keyOf,
                              RowidPart part)
{
    try {
        RowsOfPart<T> rows{wholeRowsRead<T>(session, table, columns,
                                            "(" + std::string(condition) + ") AND " + partOfRowids(table, part),
                                            "rowid", decode, roomForPart(session, table, part))};
        // Put in order here, on the part's own connection; the join only
        // merges.
        putInKeyOrder(rows.rows, keyOf);
        return rows;
    } catch (const QuorlError &) {
        return {wholeRowsRead<T>(session, table, columns, condition, order, decode), true};
    }
}

// What the parts give together: a part read whole as it is, else each
// merged by `merge` into the parts before it, in the order of their rowids.
template<typename Rows, typename Merge>
Rows joinedRowParts(std::vector<OfPart<Rows>> parts, Merge merge)
{
    for (OfPart<Rows> &part : parts)
        if (part.whole)
            return std::move(part.rows);
    Rows joined = std::move(parts.front().rows);
    for (auto later = std::next(parts.begin()); later != parts.end(); ++later)
        joined = merge(std::move(joined), std::move(later->rows));
    return joined;
}

// The rows of the parts in the order of `keyOf`, an earlier part's first
// among equals.
template<typename T, typename KeyOf>
std::vector<T> joinedInOrder(std::vector<RowsOfPart<T>> parts, KeyOf keyOf)
{
    return joinedRowParts(std::move(parts), [&keyOf](std::vector<T> earlier, std::vector<T> later) {
        return mergedInOrder(std::move(earlier), std::move(later), keyOf);
    });
}

Subtask subtaskByPlace(const RowCells &row)
{
    const QUuid storyID = row.uuidAt(4);
    const std::int64_t position = row.integerAt(5);
    std::string what = row.textAt(6);
    const auto surfaceID = row.optionalUUIDAt(7);
    std::string judge = row.textAt(8);
    std::string notJudge = row.textAt(9);
    const bool prototype = row.booleanAt(10);
    return stampedFromHead(
        row, Subtask(storyID, position, std::move(what), surfaceID, std::move(judge), std::move(notJudge), prototype));
}

Show showByPlace(const RowCells &row)
{
    const QUuid storyID = row.uuidAt(4);
    const auto subtaskID = row.optionalUUIDAt(5);
    const QUuid surfaceID = row.uuidAt(6);
    const QUuid conversationID = row.uuidAt(7);
    std::string commitSHA = row.textAt(8);
    std::string whatToCheck = row.textAt(9);
    auto address = row.optionalTextAt(10);
    const Date shownAt = row.dateAt(11);
    const auto verdict = row.optionalEnumAt<ShowVerdict>(12);
    const auto verdictAt = row.optionalDateAt(13);
    auto verdictNote = row.optionalTextAt(14);
    const auto reopenedAt = row.optionalDateAt(15);
    const auto install = row.optionalEnumAt<InstallResult>(16);
    const auto installAt = row.optionalDateAt(17);
    return stampedFromHead(row, Show(storyID, subtaskID, surfaceID, conversationID, std::move(commitSHA),
                                     std::move(whatToCheck), std::move(address), shownAt, verdict, verdictAt,
                                     std::move(verdictNote), reopenedAt, install, installAt));
}

StageCompletion completionByPlace(const RowCells &row)
{
    const auto kind = row.requiredEnumAt<StageSubjectKind>(4);
    const Stage stage = Stage::parse(kind, row.textAt(5));
    const QUuid subjectID = row.uuidAt(6);
    const Date completedAt = row.dateAt(7);
    std::optional<std::string> completedBy = row.optionalTextAt(8);
    if (!completedBy)
        row.fail(std::size_t(8), "present");
    const auto voidedAt = row.optionalDateAt(9);
    return stampedFromHead(row, StageCompletion(stage, subjectID, completedAt, Party(*completedBy), voidedAt));
}

} // namespace

namespace {

constexpr std::string_view subtaskColumns = "story_id, position, what, surface_id, judge, not_judge, prototype";

std::int64_t subtaskPosition(const Subtask &subtask)
{
    return subtask.position;
}

} // namespace

RowsOfPart<Subtask> liveSubtasksOfPart(StoreSession &session, RowidPart part)
{
    return wholeRowsOfPart<Subtask>(session, "subtasks", subtaskColumns, "1", "position", subtaskByPlace,
                                    subtaskPosition, part);
}

std::vector<Subtask> joinedSubtasks(std::vector<RowsOfPart<Subtask>> parts)
{
    return joinedInOrder(std::move(parts), subtaskPosition);
}

namespace {

// The orders of the shows and the completions bar the last rowid.
std::pair<Date, Date> showTimes(const Show &show)
{
    return {show.shownAt, show.createdAt};
}

std::pair<Date, Date> completionTimes(const StageCompletion &completion)
{
    return {completion.completedAt, completion.createdAt};
}

} // namespace

RowsOfPart<Show> liveShowsOfPart(StoreSession &session, RowidPart part)
{
    return wholeRowsOfPart<Show>(
        session, "shows",
        "story_id, subtask_id, surface_id, conversation_id, commit_sha, what_to_check, address, shown_at, verdict,"
        " verdict_at, verdict_note, reopened_at, install, install_at",
        "1", "shown_at, created_at, rowid", showByPlace, showTimes, part);
}

std::vector<Show> joinedShows(std::vector<RowsOfPart<Show>> parts)
{
    return joinedInOrder(std::move(parts), showTimes);
}

RowsOfPart<StageCompletion> unvoidedCompletionsOfPart(StoreSession &session, RowidPart part)
{
    return wholeRowsOfPart<StageCompletion>(
        session, "stage_completions", "subject_kind, stage, subject_id, completed_at, completed_by, voided_at",
        "voided_at IS NULL", "completed_at, created_at, rowid", completionByPlace, completionTimes, part);
}

std::vector<StageCompletion> joinedCompletions(std::vector<RowsOfPart<StageCompletion>> parts)
{
    return joinedInOrder(std::move(parts), completionTimes);
}

RowsOfPart<StretchSpan> stretchSpansOfPart(StoreSession &session, RowidPart part)
{
    try {
        RowsOfPart<StretchSpan> rows{
            stretchSpans(session, "rowid", partOfRowids("stretches", part), roomForPart(session, "stretches", part))};
        // Put in order here, on the part's own connection; the join only
        // merges.
        putInKeyOrder(rows.rows, stretchStart);
        return rows;
    } catch (const QuorlError &) {
        // A row that cannot be read fails this read as the read in the
        // store's order fails, on the first such row in that order.
        return {stretchSpans(session, "started_at, rowid"), true};
    }
}

std::vector<StretchSpan> joinedStretchSpans(std::vector<RowsOfPart<StretchSpan>> parts)
{
    // Stretches are written as they start, so the parts mostly stand in
    // order as they are joined.
    return joinedInOrder(std::move(parts), stretchStart);
}

namespace {

// The events' order bar the last rowid.
std::pair<Date, Date> eventTimes(const Event &event)
{
    return {event.at, event.createdAt};
}

} // namespace

RowsOfPart<Event> warningsAndVerdictsOfPart(StoreSession &session, RowidPart part)
{
    try {
        RowsOfPart<Event> rows{eventsForTheLoadInRowidOrder(session, partOfRowids("events", part))};
        putInKeyOrder(rows.rows, eventTimes);
        return rows;
    } catch (const QuorlError &) {
        return {eventsForTheLoad(session, "at, created_at, rowid"), true};
    }
}

std::vector<Event> joinedWarningsAndVerdicts(std::vector<RowsOfPart<Event>> parts)
{
    return joinedInOrder(std::move(parts), eventTimes);
}

namespace {

constexpr const char *plannedItems = "epic_id IS NOT NULL OR phase_id IS NOT NULL";

// An item's own columns after the head, in the order its decoder by name
// reads them.
constexpr std::string_view itemColumns
    = "title, body, priority, rank, source_kind, source_count, first_seen_at, last_seen_at, resolution, resolved_at,"
      " focus, epic_id, phase_id, plan_order, environment_id, developer_conversation_id, ready_tonight, prototype,"
      " becomes, outcome, outcome_name, outcome_proposed_at, signed_off_at, plan_item_id";

Item itemByPlace(const RowCells &row)
{
    std::string title = row.textAt(4);
    std::string body = row.textAt(5);
    const auto priority = row.requiredEnumAt<ItemPriority>(6);
    const std::int64_t rank = row.integerAt(7);
    const auto sourceKind = row.requiredEnumAt<ItemSourceKind>(8);
    const std::int64_t sourceCount = row.integerAt(9);
    const auto firstSeenAt = row.optionalDateAt(10);
    const auto lastSeenAt = row.optionalDateAt(11);
    const auto resolution = row.optionalEnumAt<Resolution>(12);
    const auto resolvedAt = row.optionalDateAt(13);
    auto focus = row.optionalTextAt(14);
    const auto epicID = row.optionalUUIDAt(15);
    const auto phaseID = row.optionalUUIDAt(16);
    const auto planOrder = row.optionalIntegerAt(17);
    const auto environmentID = row.optionalUUIDAt(18);
    const auto developerConversationID = row.optionalUUIDAt(19);
    const bool readyTonight = row.booleanAt(20);
    const auto prototype = row.requiredEnumAt<PrototypeWish>(21);
    const auto becomes = row.optionalEnumAt<ItemShape>(22);
    const auto outcome = row.optionalEnumAt<ItemShape>(23);
    auto outcomeName = row.optionalTextAt(24);
    const auto outcomeProposedAt = row.optionalDateAt(25);
    const auto signedOffAt = row.optionalDateAt(26);
    const auto planItemID = row.optionalUUIDAt(27);
    return stampedFromHead(row, Item(std::move(title), std::move(body), priority, rank, sourceKind, sourceCount,
                                     firstSeenAt, lastSeenAt, resolution, resolvedAt, std::move(focus), epicID,
                                     phaseID, planOrder, environmentID, developerConversationID, readyTonight,
                                     prototype, becomes, outcome, std::move(outcomeName), outcomeProposedAt,
                                     signedOffAt, planItemID));
}

// Of an item only what the load reads of it: its id, creation time, title,
// body, priority, rank, resolution, focus, epic, phase, plan order,
// developer and readiness for tonight. Half the columns of these wide rows
// were read and decoded for nothing.
constexpr std::string_view loadItemColumns
    = "id, created_at, title, body, priority, rank, resolution, focus, epic_id, phase_id, plan_order,"
      " developer_conversation_id, ready_tonight";

// The fields in the order the decoder by name reads them, the id and the
// creation time last, so that a row failing in several is refused for the
// same column. The fields left unread hold stand-ins: a person as the
// source, seen once, a prototype optional, and none of the rest.
Item loadItemByPlace(const RowCells &row)
{
    std::string title = row.textAt(2);
    std::string body = row.textAt(3);
    const auto priority = row.requiredEnumAt<ItemPriority>(4);
    const std::int64_t rank = row.integerAt(5);
    const auto resolution = row.optionalEnumAt<Resolution>(6);
    auto focus = row.optionalTextAt(7);
    const auto epicID = row.optionalUUIDAt(8);
    const auto phaseID = row.optionalUUIDAt(9);
    const auto planOrder = row.optionalIntegerAt(10);
    const auto developerConversationID = row.optionalUUIDAt(11);
    const bool readyTonight = row.booleanAt(12);
    Item item(std::move(title), std::move(body), priority, rank, ItemSourceKind::person, 1, std::nullopt,
              std::nullopt, resolution, std::nullopt, std::move(focus), epicID, phaseID, planOrder, std::nullopt,
              developerConversationID, readyTonight, PrototypeWish::optional);
    item.id = row.uuidAt(0);
    item.createdAt = row.dateAt(1);
    return item;
}

// The items of one phase share its position, so in the epics' order they
// stand in the phases' order.
constexpr const char *plannedOrder
    = "(SELECT position FROM phases WHERE phases.id = items.phase_id), plan_order, created_at, rowid";

// The items of epics and phases and the stories among the rowids that
// `rowids` takes, both in rowid order, in one read, each list with room for
// `room` items: the items are the widest rows the load reads, and the
// plan's order made SQLite sort them after looking up each one's phase.
GatheredItems itemsInRowidOrder(StoreSession &session, std::string_view rowids, std::size_t room)
{
    GatheredItems items;
    items.stories.emplace();
    makeRoom(items.planned, room);
    makeRoom(*items.stories, room);
    // Each field by its place: the read by name copied every cell of these
    // wide rows into a value first.
    const RecordDecoding decoding;
    session.database().forEachCells(
        "SELECT " + std::string(loadItemColumns)
            + " FROM items WHERE deleted_at IS NULL AND (" + plannedItems + " OR resolution = ?) AND ("
            + std::string(rowids) + ") ORDER BY rowid",
        {sql(Resolution::story)}, "items", [&items](const RowCells &row) {
            Item item = loadItemByPlace(row);
            if (item.epicID || item.phaseID)
                items.planned.emplace_back(item);
            if (item.resolution == Resolution::story)
                items.stories->push_back(std::move(item));
        });
    return items;
}

// The plan's order bar the last rowid.
std::tuple<std::optional<std::int64_t>, std::optional<std::int64_t>, Date> planKey(const PlannedItem &item)
{
    return {item.phasePosition, item.planOrder, item.createdAt};
}

// A row that cannot be read fails the load as the two reads in their own
// orders fail on it, each where the load makes it: the planned items are
// read here, the stories when asked for.
GatheredItems plannedInTheirOrder(StoreSession &session)
{
    GatheredItems items;
    for (const Item &item : selectLive<Item>(session, plannedItems, plannedOrder))
        items.planned.emplace_back(item);
    return items;
}

} // namespace

PlannedItem::PlannedItem(const Item &item)
    : id(item.id), epicID(item.epicID), phaseID(item.phaseID), planOrder(item.planOrder), createdAt(item.createdAt),
      developerConversationID(item.developerConversationID), story(item.isStory())
{
}

ItemsOfPart itemsOfPart(StoreSession &session, RowidPart part)
{
    try {
        GatheredItems items = itemsInRowidOrder(session, partOfRowids("items", part), roomForPart(session, "items", part));
        // Deleted phases too, as the order's lookup finds them.
        IdMap<std::int64_t> positions;
        session.database().forEachCells("SELECT id, position FROM phases", {}, "phases",
                                        [&positions](const RowCells &row) {
                                            positions.emplace(row.uuidAt(0), row.integerAt(1));
                                        });
        for (PlannedItem &item : items.planned)
            if (item.phaseID)
                if (const auto found = positions.find(*item.phaseID); found != positions.end())
                    item.phasePosition = found->second;
        // Both put in order here, on the part's own connection; the join
        // only merges.
        putInKeyOrder(items.planned, planKey);
        putInKeyOrder(*items.stories, backlogKey);
        return {std::move(items)};
    } catch (const QuorlError &) {
        return {plannedInTheirOrder(session), true};
    }
}

GatheredItems joinedItems(std::vector<ItemsOfPart> parts)
{
    return joinedRowParts(std::move(parts), [](GatheredItems earlier, GatheredItems later) {
        GatheredItems items;
        items.planned = mergedInOrder(std::move(earlier.planned), std::move(later.planned), planKey);
        items.stories = mergedInOrder(std::move(*earlier.stories), std::move(*later.stories), backlogKey);
        return items;
    });
}

std::vector<Item> openItems(StoreSession &session)
{
    // Counted first, as the list grows to twenty thousand wide records that
    // every doubling of the list moved whole again.
    const std::int64_t open
        = session.database()
              .queryInt("SELECT count(*) FROM items WHERE deleted_at IS NULL AND resolution IS NULL")
              .value_or(0);
    return wholeRowsInOrder<Item>(session, "items", itemColumns, "resolution IS NULL", backlogOrder, itemByPlace,
                                  backlogKey, std::size_t(open));
}

} // namespace quorl
