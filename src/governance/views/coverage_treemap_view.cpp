#include "governance/views/coverage_treemap_view.h"

#include "app/detached_task.h"
#include "core/processes/background_work.h"
#include "core/processes/freed_in_background.h"
#include "governance/views/treemap_canvas.h"
#include "governance/views/treemap_cell_targets.h"
#include "governance/views/treemap_hover_card.h"

#include <QMouseEvent>
#include <QPointer>

#include <functional>
#include <utility>

namespace quorl {

CoverageTreemapView::CoverageTreemapView(Clock &clock, std::chrono::milliseconds doubleClickInterval,
                                         Binding<std::string> root, Binding<std::optional<std::string>> selected,
                                         QWidget *parent)
    : QWidget(parent), m_clock(clock), m_doubleClickInterval(doubleClickInterval), m_root(std::move(root)),
      m_selected(std::move(selected)), m_canvas(new TreemapCanvas(this)), m_card(new TreemapHoverCard(this)),
      m_targets(std::make_unique<TreemapCellTargets>(*this, [this](const TreemapCell &cell) { act(cell); }))
{
    setObjectName(QStringLiteral("coverageTreemap"));
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_card->hide();
}

CoverageTreemapView::~CoverageTreemapView() = default;

const std::vector<TreemapCell> &CoverageTreemapView::cells() const
{
    return m_canvas->cells();
}

const TreemapCellTargets &CoverageTreemapView::cellTargets() const
{
    return *m_targets;
}

bool CoverageTreemapView::focusFile(const std::string &path)
{
    return m_targets->focusFile(path);
}

void CoverageTreemapView::setScan(std::shared_ptr<const CoverageScan> scan)
{
    // The page hands its scan over on every redraw; one already laid out
    // for this root and size would only come out the same.
    if (scan == m_scan && scan == m_laidScan && size() == m_laidSize && m_root.get() == m_laidRoot)
        return;
    m_scan = std::move(scan);
    layOut();
}

void CoverageTreemapView::refresh()
{
    if (m_root.get() != m_laidRoot)
        layOut();
    else
        redraw();
}

void CoverageTreemapView::resizeEvent(QResizeEvent *)
{
    m_canvas->setGeometry(rect());
    layOut();
}

void CoverageTreemapView::layOut()
{
    m_rootChangedSincePlaced = m_rootChangedSincePlaced || m_root.get() != m_laidRoot;
    m_laidRoot = m_root.get();
    m_laidScan = m_scan;
    m_laidSize = size();
    const std::uint64_t ticket = ++m_layoutTicket;
    if (!m_scan) {
        place({});
        return;
    }
    const QRectF area(0, 0, width(), height());
    if (m_scan->files.size() < offThreadFiles) {
        place(Treemap::cells(Treemap::tree(m_scan->files, m_laidRoot), area, gap, minimum));
        return;
    }
    // The cells shown meanwhile stay those of the last layout. Their fills
    // are painted there too, in the palette of now.
    struct Laid {
        std::vector<TreemapCell> cells;
        TreemapPicture picture;
    };
    auto laying = [](QPointer<CoverageTreemapView> view, std::uint64_t ticket,
                     std::shared_ptr<const CoverageScan> scan, std::string root, QRectF area, qreal ratio,
                     TreemapFills fills) -> QCoro::Task<void> {
        auto laid = std::make_shared<Laid>();
        std::function<void()> work = [laid, scan = std::move(scan), root = std::move(root), area, ratio, fills] {
            laid->cells = Treemap::cells(Treemap::tree(scan->files, root), area, gap, minimum);
            laid->picture = TreemapCanvas::picture(laid->cells, area.size(), ratio, fills);
        };
        {
            // The work's own share of what it laid goes with it here.
            auto working = runInBackground(std::move(work));
            co_await std::move(working);
        }
        if (view && view->m_layoutTicket == ticket) {
            view->place(std::move(laid->cells), std::move(laid->picture));
            co_return;
        }
        // A layout overtaken by a later one is not shown; its cells and
        // picture of a big project take longer than a frame to give back.
        freeInBackground([laid = std::move(laid)]() mutable { laid.reset(); });
    };
    startDetached(laying(QPointer<CoverageTreemapView>(this), ticket, m_scan, m_laidRoot, area,
                         m_canvas->devicePixelRatioF(), TreemapFills::of(m_canvas->palette())));
}

void CoverageTreemapView::place(std::vector<TreemapCell> cells, TreemapPicture picture)
{
    m_canvas->draw(std::move(cells), std::nullopt, m_selected.get(), std::move(picture));
    m_targets->place(m_canvas->sharedCells());
    // A new root clears the hover; otherwise the pointer still lies where
    // it was, over whatever cell is there now.
    const bool rootChanged = std::exchange(m_rootChangedSincePlaced, false);
    hover(rootChanged ? std::nullopt : m_hoverPoint);
}

void CoverageTreemapView::redraw()
{
    std::optional<std::string> hoveredPath;
    if (m_hovered)
        hoveredPath = m_hovered->path;
    m_canvas->outline(std::move(hoveredPath), m_selected.get());
}

void CoverageTreemapView::hover(std::optional<QPointF> point)
{
    m_hoverPoint = point;
    m_hovered.reset();
    if (point) {
        for (const TreemapCell &cell : m_canvas->cells()) {
            if (cell.rect.contains(*point)) {
                m_hovered = cell;
                break;
            }
        }
    }
    if (m_hovered) {
        m_card->describe(*m_hovered);
        m_card->move(TreemapHoverCard::origin(*point, QSizeF(size())).toPoint());
        m_card->show();
        m_card->raise();
    } else {
        m_card->hide();
    }
    redraw();
}

void CoverageTreemapView::mouseMoveEvent(QMouseEvent *event)
{
    hover(event->position());
}

void CoverageTreemapView::leaveEvent(QEvent *)
{
    hover(std::nullopt);
}

void CoverageTreemapView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    hover(event->position());
    if (!m_hovered)
        return;
    const TreemapCell cell = *m_hovered;
    // The keyboard goes where the pointer did, ring and all, and Tab goes
    // on from there.
    m_targets->focusFile(cell.path);
    m_pendingClick = m_clock.schedule(m_doubleClickInterval, [this, cell] {
        m_pendingClick = TimerHandle();
        act(cell);
    });
}

void CoverageTreemapView::act(const TreemapCell &cell)
{
    if (cell.isDirectory)
        zoom(cell);
    else
        m_selected.set(cell.path);
    redraw();
}

void CoverageTreemapView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pendingClick.cancel();
    hover(event->position());
    if (m_hovered)
        zoom(*m_hovered);
}

std::optional<std::string> CoverageTreemapView::zoomTarget(const TreemapCell &cell, const std::string &root)
{
    if (cell.isDirectory)
        return cell.path;
    const std::string prefix = root.empty() ? std::string() : root + "/";
    if (!cell.path.starts_with(prefix))
        return std::nullopt;
    const std::vector<std::string> pieces = Treemap::components(cell.path.substr(prefix.size()));
    if (pieces.size() < 2)
        return std::nullopt;
    return prefix + pieces.front();
}

void CoverageTreemapView::zoom(const TreemapCell &cell)
{
    if (const std::optional<std::string> target = zoomTarget(cell, m_root.get())) {
        m_root.set(*target);
        layOut();
    }
}

} // namespace quorl
