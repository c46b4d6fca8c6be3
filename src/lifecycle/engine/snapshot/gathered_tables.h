#pragma once

#include "core/time/date.h"
#include "lifecycle/engine/snapshot/work_table_reads.h"
#include "record/setup/finding.h"
#include "record/setup/project_test.h"
#include "record/setup/scope.h"
#include "record/setup/surface.h"
#include "record/types/epic.h"
#include "record/types/gate_run.h"
#include "record/types/input.h"
#include "record/types/phase.h"
#include "record/types/role_conversation.h"

#include <QUuid>

#include <cstddef>
#include <functional>
#include <map>
#include <vector>

namespace quorl {

class StoreSession;

// A link's key with the place of the row it leads to in that row's table.
struct GatheredLink {
    QUuid key;
    std::size_t place = 0;
};

// A row's id kept under the id of what it belongs to.
struct GatheredPiece {
    QUuid parent;
    QUuid id;
};

// Every table the work snapshot's gathered reads keep, as read from the
// record: each live table in the order its per-record operation sorts by.
struct GatheredTables {
    GatheredItems items;
    std::vector<Phase> phases;
    std::vector<Subtask> subtasks;
    std::vector<Show> shows;
    std::vector<StageCompletion> completions;
    std::vector<RoleConversation> conversations;
    std::vector<StretchSpan> stretches;
    std::vector<Input> openInputs;
    std::vector<Event> events;
    std::vector<ProjectTest> tests;
    std::vector<Scope> scopes;
    // The selected tests of stories and the scopes of items, leading to
    // their places among `tests` and `scopes`.
    std::vector<GatheredLink> selected;
    std::vector<GatheredLink> linkedScopes;
    // Of open set-up inputs.
    std::vector<Finding> findings;
    // Of each conversation the live questions it asked, and of each story
    // and epic its deleted subtasks or phases: the live ones are above.
    std::vector<GatheredPiece> questions;
    std::vector<GatheredPiece> deletedPieces;
    // Live, the latest first.
    std::vector<GateRun> runs;
    // As the load's own reads of them give them.
    std::map<QUuid, Date> released;
    std::vector<Surface> surfaces;
    std::vector<Epic> epics;
};

// The tables of GatheredTables, each as its read hands it over whole.
enum class GatheredTable : std::size_t {
    items,
    phases,
    subtasks,
    shows,
    completions,
    conversations,
    stretches,
    openInputs,
    events,
    tests,
    scopes,
    selected,
    linkedScopes,
    findings,
    questions,
    deletedPieces,
    runs,
    released,
    surfaces,
    epics,
};
constexpr std::size_t gatheredTableCount = std::size_t(GatheredTable::epics) + 1;

// Reads every table. Where other connections can read the same state,
// the session's connection and those, on threads of the pool, each take
// the next table's read as soon as they are free. A read that fails
// fails the whole as reading one table after the other fails: with the
// error of the first failing table in the order above. The items, the
// widest rows, the subtasks, the shows, the completions, the events and the
// stretches, the largest table, are each read in parts of their rowids on
// several connections,
// and joined in the store's order by the read of the part that ends last.
// Each table, once it is in and no read still to come looks at it, is
// named to `landed` on the thread that read it last: from then on it is
// the caller's, to take out of the tables that `landed` is given or to
// leave there, while the other tables are still being read, so that what
// the caller makes of them is made off the path of the last read.
GatheredTables gatheredTables(StoreSession &session, const std::function<void(GatheredTable, GatheredTables &)> &landed
                                                     = [](GatheredTable, GatheredTables &) {});

} // namespace quorl
