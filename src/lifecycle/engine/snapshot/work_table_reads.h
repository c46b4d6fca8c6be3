#pragma once

#include "record/queries/stage_completion.h"
#include "record/types/event.h"
#include "record/types/item.h"
#include "record/types/show.h"
#include "record/types/stretch.h"
#include "record/types/subtask.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace quorl {

class StoreSession;

// The table reads of the work snapshot's load that take only the columns
// the load reads, by their places in the statement, or serve two orders
// with one read. Each gives its rows in the order its store operation
// sorts by, and a row that cannot be read fails it as that operation's
// own read fails on the first such row in that order.

// A live stretch with only what the load reads of it: its subject, kinds,
// times and tokens. A large record holds more stretches than all else the
// load reads together, and a whole record, with its id and stamps, is
// near twice the size to fill, sort and keep.
struct StretchSpan {
    QUuid subjectID;
    StretchSubjectKind subjectKind;
    StretchKind kind;
    Date startedAt;
    std::optional<Date> endedAt;
    TokenCount tokens;

    bool isOpen() const { return !endedAt; }
};

// The live rows of the first or the second half of a table's rowids, in
// the order of their store operation, so that two connections read and
// sort them at once. Where a row of the half cannot be read, the whole
// table is read in that order and marked so.
template<typename Rows>
struct OfHalf {
    Rows rows;
    bool whole = false;
};
template<typename T>
using RowsOfHalf = OfHalf<std::vector<T>>;

// The live stretches of a half, and of the two halves joined, in the order
// of "started_at, rowid".
RowsOfHalf<StretchSpan> stretchSpansOfHalf(StoreSession &session, bool second);
std::vector<StretchSpan> joinedStretchSpans(RowsOfHalf<StretchSpan> first, RowsOfHalf<StretchSpan> second);

// Every live warning, and the verdicts on epics' plans (about the epic or
// one of its phases), in the order of "at, created_at, rowid", with only
// their times, kinds, subjects and details.
std::vector<Event> warningsAndVerdicts(StoreSession &session);

// Whole rows, each field read from its place in the statement: the live
// subtasks of a half and of the two halves joined in the order of
// "position" (a large record holds several for each story, with their
// texts), the live shows in the order of "shown_at, created_at, rowid" and
// the unvoided live stage completions in the order of "completed_at,
// created_at, rowid".
RowsOfHalf<Subtask> liveSubtasksOfHalf(StoreSession &session, bool second);
std::vector<Subtask> joinedSubtasks(RowsOfHalf<Subtask> first, RowsOfHalf<Subtask> second);
std::vector<Show> liveShows(StoreSession &session);
std::vector<StageCompletion> unvoidedCompletions(StoreSession &session);

// An item of an epic or a phase with only what the load reads of it and
// what the plan's order sorts by: the stories are read whole beside them,
// and most items of a large record are both, which copied every story's
// texts twice.
struct PlannedItem {
    QUuid id;
    std::optional<QUuid> epicID;
    std::optional<QUuid> phaseID;
    // The position of its phase, live or deleted, by which the plan's
    // order sorts first: the halves' reads below sort by it themselves.
    std::optional<std::int64_t> phasePosition;
    std::optional<std::int64_t> planOrder;
    Date createdAt;
    std::optional<QUuid> developerConversationID;
    bool story = false;

    explicit PlannedItem(const Item &item);
};

// The items of epics and phases in the plan's order (by their phase's
// position, plan order, creation), and the stories in the backlog's order
// with only the fields that WorkReads::stories says the load reads.
// Where a row cannot be read, only the first set is read and the stories
// are left to be read in their own order when asked for.
struct GatheredItems {
    std::vector<PlannedItem> planned;
    std::optional<std::vector<Item>> stories;
};

// The same items of the first or the second half of the table's rowids, so
// that two connections read them at once, each set already in its order.
// Where a row of the half cannot be read, the first set is read whole in
// its order, as above, and marked so.
using ItemsOfHalf = OfHalf<GatheredItems>;
ItemsOfHalf itemsOfHalf(StoreSession &session, bool second);
// The items of the two halves in their orders.
GatheredItems joinedItems(ItemsOfHalf first, ItemsOfHalf second);

// The live items without a resolution in the backlog's order, whole, as
// the store's listing of the unresolved items gives them: the Planning
// page reads every one of them on each change.
std::vector<Item> openItems(StoreSession &session);

} // namespace quorl
