#include "governance/views/treemap_canvas.h"

#include "governance/views/coverage_tones.h"
#include "widgets/style/lifecycle_style.h"

#include <QPainter>

#include <algorithm>

namespace quorl {

TreemapCanvas::TreemapCanvas(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("treemapCanvas"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TreemapCanvas::draw(std::vector<TreemapCell> cells, std::optional<std::string> hovered,
                         std::optional<std::string> selected)
{
    m_cells = std::move(cells);
    m_hovered = std::move(hovered);
    m_selected = std::move(selected);
    update();
}

void TreemapCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const TreemapCell &cell : m_cells) {
        const QRectF fill = cell.rect.adjusted(0.5, 0.5, -0.5, -0.5);
        if (fill.width() <= 0 || fill.height() <= 0)
            continue;
        QColor colour = coverageStatusFill(cell.status, palette());
        colour.setAlphaF(float(cell.isDirectory ? 0.55 : 0.85));
        painter.fillRect(fill, colour);
    }
    // The selection goes on top of the hover outline.
    const std::pair<const std::optional<std::string> *, double> outlines[] = {{&m_hovered, 1.5},
                                                                              {&m_selected, 2.0}};
    for (const auto &[outlined, lineWidth] : outlines) {
        if (!*outlined)
            continue;
        const std::string &wanted = **outlined;
        const auto found = std::find_if(m_cells.begin(), m_cells.end(),
                                        [&wanted](const TreemapCell &cell) { return cell.path == wanted; });
        if (found == m_cells.end())
            continue;
        painter.setPen(QPen(LifecycleStyle::foreground.in(palette()), lineWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(found->rect.adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

} // namespace quorl
