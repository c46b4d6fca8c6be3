#pragma once

#include "lifecycle/models/planning_snapshot.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class ProjectStore;

// The order of the Planning list: priorities, and ranks within them.
struct PlanningOrder {
    // The placements that put item `id` into `priority` in front of
    // `before` (at its end when `before` is none or not in it): the target
    // priority renumbered 0, 1, 2 … in list order, and a placement only for
    // each row whose priority or rank changes. The priority the item left
    // keeps its gap.
    static std::vector<PlanningPlacement> move(const QUuid &id, ItemPriority priority,
                                               const std::optional<QUuid> &before,
                                               const std::vector<PlanningRow> &rows);
    // Writes each placement to its live item, each in a transaction of its
    // own, in order; stops at an item that is gone with "That item is no
    // longer in the record.", keeping the writes before it.
    static QCoro::Task<void> apply(std::vector<PlanningPlacement> placements, std::shared_ptr<ProjectStore> store);
};

} // namespace quorl
