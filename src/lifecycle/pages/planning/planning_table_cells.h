#pragma once

#include "lifecycle/views/lifecycle_table.h"

#include <memory>
#include <vector>

class QString;
class QWidget;

namespace quorl {

struct PlanningRow;

// The Planning list's six columns and one row's cells under them.
std::vector<LifecycleColumn> planningColumns();
std::vector<QWidget *> planningCells(const PlanningRow &row);
// What the whole row shows, as a text: a row whose key is the same shows
// the same, so a reload that changed nothing need not make it anew.
QString planningKey(const PlanningRow &row);
// What the row's cell in a fixed column shows, as a text: cells that show
// the same are as wide.
QString planningLook(const PlanningRow &row, int column);
// The table's rows for the shown items: their cells, looks, keys and
// names, and which of the items shown before each shows again unchanged;
// what a click, the menu and the groups do is the page's to add.
LifecycleTable::Rows planningTableRows(std::shared_ptr<const std::vector<PlanningRow>> shown,
                                       std::shared_ptr<const std::vector<PlanningRow>> earlier = nullptr);

} // namespace quorl
