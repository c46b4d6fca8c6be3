#pragma once

#include <QObject>

#include <functional>
#include <vector>

class QWidget;

namespace quorl {

// F6 and Shift+F6 move the keyboard from one region of a window to the next
// or the one before, as desktop programs do between their panes: to the
// first control Tab reaches in the next region shown that holds one, round
// from the last to the first. `regions` gives the regions in reading order
// as they stand when the key is pressed (a page made anew is a new widget);
// a region hidden or holding no control is passed over. The keys act while
// the focus is anywhere inside `window`.
class RegionKeys final : public QObject {
public:
    RegionKeys(QWidget &window, std::function<std::vector<QWidget *>()> regions);

    // Moves to the region `step` regions on (1 onward, -1 back); whether a
    // control took the focus.
    bool move(int step);

private:
    QWidget &m_window;
    std::function<std::vector<QWidget *>()> m_regions;
};

} // namespace quorl
