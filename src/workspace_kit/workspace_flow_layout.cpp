#include "workspace_kit/workspace_flow_layout.h"

#include "platform/theme/flow_arrangement.h"

#include <QWidget>

#include <cmath>

namespace quorl {

WorkspaceFlowLayout::WorkspaceFlowLayout(double spacing, QWidget *parent) : QLayout(parent), m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

WorkspaceFlowLayout::~WorkspaceFlowLayout()
{
    for (QLayoutItem *item : m_items)
        delete item;
}

void WorkspaceFlowLayout::addItem(QLayoutItem *item)
{
    m_items.push_back(item);
    invalidate();
}

int WorkspaceFlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *WorkspaceFlowLayout::itemAt(int index) const
{
    return index >= 0 && index < count() ? m_items[std::size_t(index)] : nullptr;
}

QLayoutItem *WorkspaceFlowLayout::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem *item = m_items[std::size_t(index)];
    m_items.erase(m_items.begin() + index);
    invalidate();
    return item;
}

// A child is asked for its size at the line width: text that can wrap is
// held to the width, anything else keeps its own.
std::vector<QSizeF> WorkspaceFlowLayout::measure(double width) const
{
    std::vector<QSizeF> sizes;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty()) {
            sizes.emplace_back(0, 0);
            continue;
        }
        QSize hint = item->sizeHint();
        if (item->hasHeightForWidth() && hint.width() > width) {
            hint.setWidth(int(width));
            hint.setHeight(item->heightForWidth(int(width)));
        }
        sizes.emplace_back(hint);
    }
    return sizes;
}

int WorkspaceFlowLayout::heightForWidth(int width) const
{
    return int(std::ceil(flowPositions(measure(width), width, m_spacing).size.height()));
}

QSize WorkspaceFlowLayout::sizeHint() const
{
    const QSizeF size = flowPositions(measure(openWidth), openWidth, m_spacing).size;
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

QSize WorkspaceFlowLayout::minimumSize() const
{
    return {0, 0};
}

void WorkspaceFlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const std::vector<QSizeF> sizes = measure(rect.width());
    const FlowArrangement arrangement = flowPositions(sizes, rect.width(), m_spacing);
    for (std::size_t index = 0; index < m_items.size(); ++index) {
        const QPointF point = arrangement.points[index];
        m_items[index]->setGeometry(QRect(QPoint(rect.x() + int(std::round(point.x())), rect.y() + int(std::round(point.y()))),
                                          sizes[index].toSize()));
    }
}

} // namespace quorl
