#pragma once

#include "core/time/clock.h"
#include "governance/coverage/treemap.h"
#include "governance/views/treemap_canvas.h"
#include "workspace_kit/binding.h"

#include <QPointF>
#include <QWidget>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace quorl {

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
    // From this many files on, the scan's tree and cells are worked out off
    // the main thread: for a big project they take longer than a frame.
    static constexpr std::size_t offThreadFiles = 5'000;

    CoverageTreemapView(Clock &clock, std::chrono::milliseconds doubleClickInterval, Binding<std::string> root,
                        Binding<std::optional<std::string>> selected, QWidget *parent = nullptr);
    ~CoverageTreemapView() override;

    // The same scan again lays nothing out anew.
    void setScan(std::shared_ptr<const CoverageScan> scan);
    // Reads the bindings again after the page changed them.
    void refresh();

    const std::vector<TreemapCell> &cells() const;
    // The cells as the keyboard and assistive technology reach them.
    const TreemapCellTargets &cellTargets() const;
    // Puts the focus on the file's cell (see TreemapCellTargets::focusFile).
    bool focusFile(const std::string &path);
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
    // Shows cells laid out for the current scan, root and size.
    void place(std::vector<TreemapCell> cells, TreemapPicture picture = {});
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
    // The scan and size the cells shown or being worked out are for.
    std::shared_ptr<const CoverageScan> m_laidScan;
    QSize m_laidSize;
    // A layout worked out off the main thread is shown only while no later
    // one was asked for.
    std::uint64_t m_layoutTicket = 0;
    // A root changed since the cells shown: their hover goes.
    bool m_rootChangedSincePlaced = false;
    TreemapCanvas *m_canvas;
    TreemapHoverCard *m_card;
    std::unique_ptr<TreemapCellTargets> m_targets;
    std::optional<QPointF> m_hoverPoint;
    std::optional<TreemapCell> m_hovered;
    TimerHandle m_pendingClick;
};

} // namespace quorl
