#pragma once

#include <vector>

class QString;
class QWidget;

namespace quorl {

struct LifecycleColumn;
struct PlanningRow;

// The Planning list's six columns and one row's cells under them.
std::vector<LifecycleColumn> planningColumns();
std::vector<QWidget *> planningCells(const PlanningRow &row);
// What the row's cell in a fixed column shows, as a text: cells that show
// the same are as wide.
QString planningLook(const PlanningRow &row, int column);

} // namespace quorl
