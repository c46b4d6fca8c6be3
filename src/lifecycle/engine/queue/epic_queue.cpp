#include "lifecycle/engine/queue/epic_queue.h"

#include "core/quorl_error.h"
#include "record/project_store.h"
#include "record/store_operations.h"
#include "record/store_session.h"
#include "record/types/epic.h"

#include <algorithm>
#include <cstdint>

namespace quorl {

std::optional<std::vector<QUuid>> EpicQueue::reordered(const std::vector<QUuid> &queue, const QUuid &moved,
                                                       const std::optional<QUuid> &target)
{
    if (target && *target == moved)
        return std::nullopt;
    std::vector<QUuid> ids = queue;
    const auto found = std::find(ids.begin(), ids.end(), moved);
    if (found == ids.end())
        return std::nullopt;
    ids.erase(found);
    auto at = ids.end();
    if (target)
        at = std::find(ids.begin(), ids.end(), *target);
    ids.insert(at, moved);
    return ids;
}

void EpicQueue::place(StoreSession &session, const std::vector<QUuid> &ids)
{
    session.transaction([&] {
        for (std::size_t index = 0; index < ids.size(); ++index) {
            std::optional<Epic> epic = session.fetch<Epic>(ids[index]);
            if (!epic)
                throw QuorlError("An epic moved out of the record.");
            const auto position = static_cast<std::int64_t>(index + 1);
            if (epic->queueOrder == position)
                continue;
            epic->queueOrder = position;
            session.updateRow(*epic);
        }
    });
}

QCoro::Task<void> EpicQueue::place(std::vector<QUuid> ids, std::shared_ptr<ProjectStore> store)
{
    auto placing = store->perform([ids = std::move(ids)](StoreSession &session) { place(session, ids); });
    co_await std::move(placing);
}

} // namespace quorl
