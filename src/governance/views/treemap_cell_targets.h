#pragma once

#include "governance/coverage/treemap.h"

#include "widgets/layout/queued_call.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QObject;
class QWidget;

namespace quorl {

// The treemap's painted cells as the keyboard and assistive technology
// reach them: an invisible list item over each cell, in the cells' order,
// named by its path, its share of the lines shown and its counts; Return or
// Space acts on it as a click does. The pointer passes through to the map.
class TreemapCellTargets final {
public:
    using Act = std::function<void(const TreemapCell &)>;

    TreemapCellTargets(QWidget &map, Act act);
    ~TreemapCellTargets();

    // The map's size changed.
    void fit();

    // One item over each cell; the items made before are kept, so the
    // focus stays on its place when the map is laid out again. A map of
    // more cells than a turn of the event loop makes in a frame gets the
    // rest of its items on later turns, in the cells' order.
    void place(std::shared_ptr<const std::vector<TreemapCell>> cells);
    const std::vector<QWidget *> &items() const { return m_items; }

    // `lines`: those of every cell shown.
    static QString name(const TreemapCell &cell, std::int64_t lines);

    static constexpr std::size_t itemsPerTurn = 400;

private:
    // Brings the next items up to date; true while some are left.
    bool placeSome();

    // The items' parent, at the map's top left corner.
    QWidget *m_layer;
    QObject *m_focusedPaints;
    std::function<void()> m_fit;
    Act m_act;
    // Those the map shows, kept with it rather than copied.
    std::shared_ptr<const std::vector<TreemapCell>> m_cells;
    std::vector<QWidget *> m_items;
    // The lines of every cell, and how many items match the cells so far.
    std::int64_t m_lines = 0;
    std::size_t m_placed = 0;
    QueuedCall m_placeMore;
};

} // namespace quorl
