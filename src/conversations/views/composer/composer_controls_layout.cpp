#include "conversations/views/composer/composer_controls_layout.h"

#include "platform/theme/flow_arrangement.h"

#include <QWidget>

#include <algorithm>

namespace quorl {

ControlPositions ControlPositions::of(int availableWidth, const std::vector<QSize> &sizes, int spacing)
{
    const std::vector<QSizeF> measured(sizes.begin(), sizes.end());
    const FlowArrangement arrangement = flowPositions(measured, availableWidth, spacing);
    ControlPositions positions;
    for (const QPointF &point : arrangement.points)
        positions.origins.push_back(point.toPoint());
    positions.width = int(arrangement.size.width());
    positions.height = int(arrangement.size.height());
    return positions;
}

ComposerControlsLayout::ComposerControlsLayout(int spacing, QWidget *parent) : QLayout(parent), m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

ComposerControlsLayout::~ComposerControlsLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void ComposerControlsLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int ComposerControlsLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *ComposerControlsLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *ComposerControlsLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

std::vector<QSize> ComposerControlsLayout::sizes() const
{
    std::vector<QSize> result;
    for (const QLayoutItem *item : m_items)
        result.push_back(item->sizeHint());
    return result;
}

QSize ComposerControlsLayout::sizeHint() const
{
    const ControlPositions oneRow = ControlPositions::of(unbounded, sizes(), m_spacing);
    return {oneRow.width, oneRow.height};
}

QSize ComposerControlsLayout::minimumSize() const
{
    int widest = 0;
    for (const QSize &size : sizes())
        widest = std::max(widest, size.width());
    return {widest, heightForWidth(widest)};
}

int ComposerControlsLayout::heightForWidth(int width) const
{
    return ControlPositions::of(width, sizes(), m_spacing).height;
}

std::vector<QRect> ComposerControlsLayout::frames(const QRect &bounds) const
{
    const std::vector<QSize> measured = sizes();
    const ControlPositions positions = ControlPositions::of(bounds.width(), measured, m_spacing);
    std::vector<QRect> result;
    for (std::size_t index = 0; index < measured.size(); ++index) {
        int x = positions.origins[index].x();
        if (index + 1 == measured.size())
            x = std::max(x, bounds.width() - measured[index].width());
        result.emplace_back(QPoint(bounds.x() + x, bounds.y() + positions.origins[index].y()), measured[index]);
    }
    return result;
}

void ComposerControlsLayout::setGeometry(const QRect &bounds)
{
    QLayout::setGeometry(bounds);
    const std::vector<QRect> placed = frames(bounds);
    for (int index = 0; index < m_items.size(); ++index)
        m_items[index]->setGeometry(placed[std::size_t(index)]);
}

} // namespace quorl
