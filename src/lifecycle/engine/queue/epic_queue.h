#pragma once

#include <QCoro/QCoroTask>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class ProjectStore;
class StoreSession;

// The order in which the work queue takes up queued epics, as the person
// sets it by dragging them on the Epics board.
namespace EpicQueue {

// The queue after `moved` is put directly before `target` (at the end with
// no target, or when the target is not queued), whether it came from above
// or below. None when nothing changes: a card dropped on itself, or an epic
// that is not in the queue.
std::optional<std::vector<QUuid>> reordered(const std::vector<QUuid> &queue, const QUuid &moved,
                                            const std::optional<QUuid> &target);

// Gives the epics positions 1 … n in the order given, writing only those
// whose position changes, all in one transaction: two orders written close
// together never mix, so the record always holds distinct positions. An
// epic that is gone throws "An epic moved out of the record." and writes
// nothing.
void place(StoreSession &session, const std::vector<QUuid> &ids);
QCoro::Task<void> place(std::vector<QUuid> ids, std::shared_ptr<ProjectStore> store);

} // namespace EpicQueue

} // namespace quorl
