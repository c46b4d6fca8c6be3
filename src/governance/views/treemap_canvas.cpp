#include "governance/views/treemap_canvas.h"

#include "core/processes/freed_in_background.h"
#include "governance/views/coverage_tones.h"
#include "widgets/style/lifecycle_style.h"

#include <QPainter>


#include <algorithm>
#include <cmath>
#include <functional>

namespace quorl {

namespace {

std::size_t treemapFillIndex(CoverageStatus status, bool isDirectory)
{
    return std::size_t(status) * 2 + (isDirectory ? 1 : 0);
}

// The device pixels an image needs to cover `size` points.
QSize treemapPixels(QSizeF size, qreal ratio)
{
    return QSize(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio)));
}

// The cells as the canvas keeps them: the last share of a big map's cells
// goes mostly on the main thread as the next map is shown, so they are
// freed on a worker.
std::shared_ptr<const std::vector<TreemapCell>> treemapSharedCells(std::vector<TreemapCell> cells)
{
    if (cells.size() >= TreemapCanvas::offThreadRelease)
        return sharedFreedInBackground(std::move(cells));
    return std::make_shared<const std::vector<TreemapCell>>(std::move(cells));
}

} // namespace

TreemapFills TreemapFills::of(const QPalette &palette)
{
    TreemapFills fills;
    for (const CoverageStatus status : allCoverageStatuses) {
        for (const bool isDirectory : {false, true}) {
            QColor colour = coverageStatusFill(status, palette);
            colour.setAlphaF(float(isDirectory ? 0.55 : 0.85));
            fills.colours[treemapFillIndex(status, isDirectory)] = colour;
        }
    }
    return fills;
}

const QColor &TreemapFills::of(const TreemapCell &cell) const
{
    return colours[treemapFillIndex(cell.status, cell.isDirectory)];
}

TreemapCanvas::TreemapCanvas(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("treemapCanvas"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_cells = treemapSharedCells({});
}

void TreemapCanvas::draw(std::vector<TreemapCell> cells, std::optional<std::string> hovered,
                         std::optional<std::string> selected, TreemapPicture picture)
{
    const bool big = m_cells->size() >= offThreadRelease;
    m_cells = treemapSharedCells(std::move(cells));
    TreemapPicture previous = std::exchange(m_picture, std::move(picture));
    // A big map's picture is megabytes the main thread need not return.
    if (big && !previous.image.isNull())
        freeInBackground([image = std::move(previous.image)]() mutable { image = QImage(); });
    outline(std::move(hovered), std::move(selected));
}

void TreemapCanvas::outline(std::optional<std::string> hovered, std::optional<std::string> selected)
{
    m_hovered = std::move(hovered);
    m_selected = std::move(selected);
    update();
}

void TreemapCanvas::paintFills(QPainter &painter, const std::vector<TreemapCell> &cells, const TreemapFills &fills)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const TreemapCell &cell : cells) {
        const QRectF fill = cell.rect.adjusted(0.5, 0.5, -0.5, -0.5);
        if (fill.width() <= 0 || fill.height() <= 0)
            continue;
        painter.fillRect(fill, fills.of(cell));
    }
}

TreemapPicture TreemapCanvas::picture(const std::vector<TreemapCell> &cells, QSizeF size, qreal ratio,
                                      const TreemapFills &fills)
{
    TreemapPicture made{QImage(treemapPixels(size, ratio), QImage::Format_ARGB32_Premultiplied), fills};
    if (made.image.isNull())
        return {};
    made.image.setDevicePixelRatio(ratio);
    made.image.fill(Qt::transparent);
    QPainter painter(&made.image);
    paintFills(painter, cells, fills);
    return made;
}

bool TreemapCanvas::pictureFits() const
{
    const qreal ratio = devicePixelRatioF();
    return !m_picture.image.isNull() && m_picture.image.devicePixelRatio() == ratio
           && m_picture.image.size() == treemapPixels(QSizeF(size()), ratio) && m_picture.fills == TreemapFills::of(palette());
}

void TreemapCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A picture for another size or palette is not shown: the fills are
    // painted as they are now.
    m_paintedPicture = pictureFits();
    if (m_paintedPicture)
        painter.drawImage(QPointF(0, 0), m_picture.image);
    else
        paintFills(painter, *m_cells, TreemapFills::of(palette()));
    painter.setRenderHint(QPainter::Antialiasing);
    // The selection goes on top of the hover outline.
    const std::pair<const std::optional<std::string> *, double> outlines[] = {{&m_hovered, 1.5},
                                                                              {&m_selected, 2.0}};
    for (const auto &[outlined, lineWidth] : outlines) {
        if (!*outlined)
            continue;
        const std::string &wanted = **outlined;
        const auto found = std::find_if(m_cells->begin(), m_cells->end(),
                                        [&wanted](const TreemapCell &cell) { return cell.path == wanted; });
        if (found == m_cells->end())
            continue;
        painter.setPen(QPen(LifecycleStyle::foreground.in(palette()), lineWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(found->rect.adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

} // namespace quorl
