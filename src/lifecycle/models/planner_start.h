#pragma once

#include <QUuid>

#include <map>
#include <string>

namespace quorl {

class AppModel;
struct PlanningSnapshot;

// Why an item's planner could not start, in its agent program's words. The
// cause lives in the running conversation and the record keeps no word of
// it, so the views that draw the record take it from there.
struct PlannerStartFailure {
    QUuid conversation;
    std::string cause;

    bool operator==(const PlannerStartFailure &) const = default;
};

// Every item whose newest planner conversation could not start.
std::map<QUuid, PlannerStartFailure> plannerStartFailures(AppModel *model);
// Gives each row of the snapshot its item's failed start, if any.
void markStartFailures(PlanningSnapshot &snapshot, const std::map<QUuid, PlannerStartFailure> &failures);

} // namespace quorl
