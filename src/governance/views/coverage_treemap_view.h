#pragma once

#include "core/time/clock.h"
#include "governance/coverage/treemap.h"
#include "workspace_kit/binding.h"

#include <QPointF>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace quorl {

class TreemapCanvas;
class TreemapCellTargets;
class TreemapHoverCard;

// The scan's files below the page's root folder as a squarified treemap.
// It reports only by writing the page's two bindings: a zoom writes the
// root, a single click on a file the selection. A single click waits one
// double-click interval on the clock, so a double click (which always
// zooms) is never also taken as a single one. Tab reaches each cell, and
// Return or Space acts on it as that single click does.
class CoverageTreemapView final : public QWidget {
    Q_OBJECT
public:
    static constexpr double gap = 1.5;
    static constexpr double minimum = 6;

    CoverageTreemapView(Clock &clock, std::chrono::milliseconds doubleClickInterval, Binding<std::string> root,
                        Binding<std::optional<std::string>> selected, QWidget *parent = nullptr);
    ~CoverageTreemapView() override;

    void setScan(std::shared_ptr<const CoverageScan> scan);
    // Reads the bindings again after the page changed them.
    void refresh();

    const std::vector<TreemapCell> &cells() const;
    // The cells' items for the keyboard and assistive technology, in the
    // cells' order.
    const std::vector<QWidget *> &cellItems() const;
    std::optional<TreemapCell> hovered() const { return m_hovered; }
    const TreemapHoverCard &card() const { return *m_card; }

    // The folder a zoom to `cell` makes the root; none changes nothing.
    static std::optional<std::string> zoomTarget(const TreemapCell &cell, const std::string &root);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void layOut();
    void hover(std::optional<QPointF> point);
    void redraw();
    void zoom(const TreemapCell &cell);
    // A single click's effect: a folder zooms, a file is selected.
    void act(const TreemapCell &cell);

    Clock &m_clock;
    std::chrono::milliseconds m_doubleClickInterval;
    Binding<std::string> m_root;
    Binding<std::optional<std::string>> m_selected;
    std::shared_ptr<const CoverageScan> m_scan;
    std::string m_laidRoot;
    TreemapCanvas *m_canvas;
    TreemapHoverCard *m_card;
    std::unique_ptr<TreemapCellTargets> m_targets;
    std::optional<QPointF> m_hoverPoint;
    std::optional<TreemapCell> m_hovered;
    TimerHandle m_pendingClick;
};

} // namespace quorl
