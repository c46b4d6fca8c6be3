#include "widgets/layout/weighted_row.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace quorl {

namespace {

double gaps(std::size_t count, double spacing)
{
    return count > 1 ? spacing * double(count - 1) : 0;
}

} // namespace

WeightedRow::WeightedRow(double spacing, QWidget *parent) : QLayout(parent), m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

WeightedRow::~WeightedRow()
{
    for (const Child &child : m_children)
        delete child.item;
}

std::vector<WeightedRow::Placement> WeightedRow::place(double left, double width, std::span<const double> weights,
                                                       double spacing)
{
    double total = 0;
    for (const double weight : weights)
        total += weight;
    const double available = std::max(0.0, width - gaps(weights.size(), spacing));
    std::vector<Placement> placements;
    placements.reserve(weights.size());
    double x = left;
    for (const double weight : weights) {
        const double share = total > 0 ? available * weight / total : 0;
        placements.push_back({x, share});
        x += share + spacing;
    }
    return placements;
}

double WeightedRow::measuredWidth(std::optional<double> proposed, std::span<const double> idealWidths,
                                  double spacing)
{
    if (proposed)
        return *proposed;
    double width = gaps(idealWidths.size(), spacing);
    for (const double ideal : idealWidths)
        width += ideal;
    return width;
}

void WeightedRow::addWidget(QWidget *widget, double weight)
{
    addChildWidget(widget);
    addItem(new QWidgetItem(widget), weight);
}

void WeightedRow::addItem(QLayoutItem *item, double weight)
{
    m_children.push_back({item, weight});
    invalidate();
}

double WeightedRow::weight(int index) const
{
    return m_children.at(std::size_t(index)).weight;
}

void WeightedRow::addItem(QLayoutItem *item)
{
    addItem(item, 1.0);
}

QLayoutItem *WeightedRow::itemAt(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return m_children[std::size_t(index)].item;
}

QLayoutItem *WeightedRow::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem *item = m_children[std::size_t(index)].item;
    m_children.erase(m_children.begin() + index);
    return item;
}

int WeightedRow::count() const
{
    return int(m_children.size());
}

QSize WeightedRow::sizeHint() const
{
    std::vector<double> widths;
    int height = 0;
    for (const Child &child : m_children) {
        const QSize ideal = child.item->sizeHint();
        widths.push_back(ideal.width());
        height = std::max(height, ideal.height());
    }
    return {int(std::ceil(measuredWidth(std::nullopt, widths, m_spacing))), height};
}

QSize WeightedRow::minimumSize() const
{
    // Narrower than the children's ideal widths is allowed: a segment then
    // shows its text cut short.
    return {0, sizeHint().height()};
}

Qt::Orientations WeightedRow::expandingDirections() const
{
    return Qt::Horizontal;
}

void WeightedRow::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    std::vector<double> weights;
    for (const Child &child : m_children)
        weights.push_back(child.weight);
    const std::vector<Placement> placements = place(rect.x(), rect.width(), weights, m_spacing);
    for (std::size_t index = 0; index < m_children.size(); ++index) {
        // Both edges are rounded, not the width, so the gaps stay even.
        const int left = int(std::round(placements[index].x));
        const int right = int(std::round(placements[index].x + placements[index].width));
        m_children[index].item->setGeometry(QRect(left, rect.y(), right - left, rect.height()));
    }
}

} // namespace quorl
