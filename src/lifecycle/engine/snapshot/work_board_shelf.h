#pragma once

#include "core/time/date.h"
#include "lifecycle/engine/snapshot/work_snapshot.h"
#include "record/database/sqlite_database.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <string>

namespace quorl {

class AppLog;
class ProjectStore;

// A work snapshot with where the record stood when it was read.
struct MarkedWorkSnapshot {
    std::shared_ptr<const WorkSnapshot> work;
    ChangeMark mark;
};

// The snapshot the work boards of one record read last. A switch between
// pages makes a new board, which would read the whole record again although
// the page just left read it a moment ago: a board that has no snapshot of
// its own yet is offered this one instead, read within the reload period
// (so no older than a shown board's) and with the same tonight time; it is
// taken only where the record has not changed since. From then on the board
// reads for itself. Kept with the store, and main thread only.
namespace WorkBoardShelf {

std::optional<MarkedWorkSnapshot> offered(ProjectStore &store, Date now, const std::optional<std::string> &tonightAt);
// Kept unless the shelf holds a snapshot read later.
void put(ProjectStore &store, MarkedWorkSnapshot read);

} // namespace WorkBoardShelf

// Reads the record as WorkSnapshot::load does, in one job on the store's
// executor, unless the record stands where it stood when `earlier` was
// read: then `earlier` comes back, unread.
QCoro::Task<MarkedWorkSnapshot> loadMarkedWorkSnapshot(std::shared_ptr<ProjectStore> store, Date now,
                                                       std::optional<std::string> tonightAt,
                                                       std::shared_ptr<AppLog> log,
                                                       std::optional<MarkedWorkSnapshot> earlier);

} // namespace quorl
