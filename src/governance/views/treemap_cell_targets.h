#pragma once

#include "governance/coverage/treemap.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace quorl {

// The treemap's painted cells as the keyboard and assistive technology
// reach them: one invisible list item that stands on a cell at a time, over
// it and named by its path, its share of the lines shown and its counts.
// Tab into the map puts it on the first cell (Shift+Tab on the last), Tab
// and Shift+Tab move it from cell to cell in the cells' order and leave the
// map past either end; Return or Space acts on its cell as a click does.
// One widget serves any number of cells: a widget for each made a paint of
// a hundred thousand cells recurse once per sibling until the stack ran out.
// The pointer passes through to the map.
class TreemapCellTargets final {
public:
    using Act = std::function<void(const TreemapCell &)>;

    TreemapCellTargets(QWidget &map, Act act);
    ~TreemapCellTargets();

    // The cells shown. The stand-in keeps its place in their order, so the
    // focus stays where it was when the map is laid out again.
    void place(std::shared_ptr<const std::vector<TreemapCell>> cells);

    QWidget &standIn() const { return *m_standIn; }
    // The cell the stand-in is on; none while the map shows no cell.
    std::optional<std::size_t> current() const;
    // Gives the focus to the cell of the file at `path`, or of the folder
    // that holds it where the map shows the folder whole; to the cell it
    // stood on when neither shows. False while the map shows no cell.
    bool focusFile(const std::string &path);

    // `lines`: those of every cell shown.
    static QString name(const TreemapCell &cell, std::int64_t lines);

private:
    // Puts the stand-in on the cell; it tells assistive technology of the
    // new cell while it has the focus.
    void standOn(std::size_t cell);
    // Tab or Shift+Tab: true when the stand-in moved, false when the focus
    // leaves the map.
    bool step(bool forward);

    QWidget *m_standIn;
    Act m_act;
    // Those the map shows, kept with it rather than copied.
    std::shared_ptr<const std::vector<TreemapCell>> m_cells;
    // The lines of every cell, and the cell stood on.
    std::int64_t m_lines = 0;
    std::size_t m_current = 0;
};

} // namespace quorl
