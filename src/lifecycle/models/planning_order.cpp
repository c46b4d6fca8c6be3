#include "lifecycle/models/planning_order.h"

#include "core/quorl_error.h"
#include "record/project_store.h"
#include "record/store_session.h"
#include "record/types/item.h"

#include <algorithm>

namespace quorl {

std::vector<PlanningPlacement> PlanningOrder::move(const QUuid &id, ItemPriority priority,
                                                   const std::optional<QUuid> &before,
                                                   const std::vector<PlanningRow> &rows)
{
    const auto moved = std::find_if(rows.begin(), rows.end(), [&](const PlanningRow &row) { return row.id == id; });
    if (moved == rows.end() || before == id)
        return {};
    std::vector<const PlanningRow *> list;
    for (const PlanningRow &row : rows)
        if (row.priority == priority && row.id != id)
            list.push_back(&row);
    std::stable_sort(list.begin(), list.end(),
                     [](const PlanningRow *lhs, const PlanningRow *rhs) { return lhs->rank < rhs->rank; });
    auto at = list.end();
    if (before)
        at = std::find_if(list.begin(), list.end(), [&](const PlanningRow *row) { return row->id == *before; });
    list.insert(at, &*moved);
    std::vector<PlanningPlacement> placements;
    for (std::size_t position = 0; position < list.size(); ++position) {
        const PlanningRow &row = *list[position];
        const auto rank = std::int64_t(position);
        if (row.priority == priority && row.rank == rank)
            continue;
        placements.push_back({row.id, priority, rank});
    }
    return placements;
}

QCoro::Task<void> PlanningOrder::apply(std::vector<PlanningPlacement> placements, std::shared_ptr<ProjectStore> store)
{
    for (const PlanningPlacement &placement : placements) {
        auto fetching = store->fetch<Item>(placement.id);
        std::optional<Item> item = co_await std::move(fetching);
        if (!item)
            throw QuorlError("That item is no longer in the record.");
        item->priority = placement.priority;
        item->rank = placement.rank;
        auto updating = store->update(std::move(*item));
        co_await std::move(updating);
    }
}

} // namespace quorl
