#include "lifecycle/models/planner_start.h"

#include "app/conversations/conversation_runtime.h"
#include "lifecycle/engine/item_conversations.h"
#include "lifecycle/models/planning_snapshot.h"

namespace quorl {

std::map<QUuid, PlannerStartFailure> plannerStartFailures(AppModel *model)
{
    std::map<QUuid, PlannerStartFailure> failures;
    for (const auto &[item, runtime] : ItemConversations::runtimes(model))
        if (std::optional<std::string> cause = runtime->startFailure())
            failures.emplace(item, PlannerStartFailure{runtime->id(), std::move(*cause)});
    return failures;
}

void markStartFailures(PlanningSnapshot &snapshot, const std::map<QUuid, PlannerStartFailure> &failures)
{
    for (PlanningRow &row : snapshot.rows) {
        const auto found = failures.find(row.id);
        row.startFailure = found == failures.end() ? std::nullopt : std::optional(found->second);
    }
}

} // namespace quorl
