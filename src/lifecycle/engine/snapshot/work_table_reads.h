#pragma once

#include "record/queries/stage_completion.h"
#include "record/types/event.h"
#include "record/types/item.h"
#include "record/types/show.h"
#include "record/types/stretch.h"
#include "record/types/subtask.h"

#include <cstddef>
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

// One of `count` parts of a table's rowids, each about as many as the
// others, so that as many connections read and sort them at once: every
// connection reads the same state, so they split the rowids alike. One
// part of one is the whole table.
struct RowidPart {
    std::size_t index = 0;
    std::size_t count = 1;
};

// The live rows of a part of a table's rowids, in the order of their store
// operation. Where a row of the part cannot be read, the whole table is
// read in that order and marked so.
template<typename Rows>
struct OfPart {
    Rows rows;
    bool whole = false;
};
template<typename T>
using RowsOfPart = OfPart<std::vector<T>>;

// The live stretches of a part, and of the parts joined, in the order of
// "started_at, rowid".
RowsOfPart<StretchSpan> stretchSpansOfPart(StoreSession &session, RowidPart part);
std::vector<StretchSpan> joinedStretchSpans(std::vector<RowsOfPart<StretchSpan>> parts);

// The live warnings, and the verdicts on epics' plans (about the epic or
// one of its phases), of a part and of the parts joined, in the order of
// "at, created_at, rowid", with only their times, kinds, subjects and
// details.
RowsOfPart<Event> warningsAndVerdictsOfPart(StoreSession &session, RowidPart part);
std::vector<Event> joinedWarningsAndVerdicts(std::vector<RowsOfPart<Event>> parts);

// Whole rows, each field read from its place in the statement, of a part
// and of the parts joined: the live subtasks in the order of "position" (a
// large record holds several for each story, with their texts), the live
// shows in the order of "shown_at, created_at, rowid" and the unvoided live
// stage completions in the order of "completed_at, created_at, rowid".
RowsOfPart<Subtask> liveSubtasksOfPart(StoreSession &session, RowidPart part);
std::vector<Subtask> joinedSubtasks(std::vector<RowsOfPart<Subtask>> parts);
RowsOfPart<Show> liveShowsOfPart(StoreSession &session, RowidPart part);
std::vector<Show> joinedShows(std::vector<RowsOfPart<Show>> parts);
RowsOfPart<StageCompletion> unvoidedCompletionsOfPart(StoreSession &session, RowidPart part);
std::vector<StageCompletion> joinedCompletions(std::vector<RowsOfPart<StageCompletion>> parts);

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

// The same items of a part of the table's rowids, so that several
// connections read them at once, each set already in its order. Where a
// row of the part cannot be read, the first set is read whole in its
// order, as above, and marked so.
using ItemsOfPart = OfPart<GatheredItems>;
ItemsOfPart itemsOfPart(StoreSession &session, RowidPart part);
// The items of the parts in their orders.
GatheredItems joinedItems(std::vector<ItemsOfPart> parts);

// The live items without a resolution in the backlog's order, whole, as
// the store's listing of the unresolved items gives them: the Planning
// page reads every one of them on each change.
std::vector<Item> openItems(StoreSession &session);

} // namespace quorl
