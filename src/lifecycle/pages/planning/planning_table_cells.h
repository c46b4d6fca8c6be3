#pragma once

#include <vector>

class QWidget;

namespace quorl {

struct LifecycleColumn;
struct PlanningRow;

// The Planning list's six columns and one row's cells under them.
std::vector<LifecycleColumn> planningColumns();
std::vector<QWidget *> planningCells(const PlanningRow &row);

} // namespace quorl
