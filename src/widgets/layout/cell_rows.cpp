#include "widgets/layout/cell_rows.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorl {

namespace {

// A child's height at the cell width. Its widget is asked itself: before
// the first show every child still counts as hidden, and the layout item
// would answer that it has no height.
double measuredHeight(QLayoutItem *item, double width)
{
    const int cell = int(std::floor(width));
    if (QWidget *widget = item->widget()) {
        if (widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
            return 0;
        return std::max(0, widget->hasHeightForWidth() ? widget->heightForWidth(cell) : widget->sizeHint().height());
    }
    return std::max(0, item->hasHeightForWidth() ? item->heightForWidth(cell) : item->sizeHint().height());
}

} // namespace

CellRows::CellRows(double minimum, double gap, QWidget *parent) : QLayout(parent), m_minimum(minimum), m_gap(gap)
{
    setContentsMargins(0, 0, 0, 0);
}

CellRows::~CellRows()
{
    for (QLayoutItem *item : m_items)
        delete item;
}

int CellRows::columnCount(double width, double minimum, double gap)
{
    const double quotient = (width + gap) / (minimum + gap);
    // An unbounded width or a zero step has no count; one column keeps the
    // layout whole rather than failing.
    if (!std::isfinite(quotient) || quotient < 2)
        return 1;
    if (quotient >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(quotient);
}

double CellRows::cellWidth(double width, double minimum, double gap)
{
    const int columns = columnCount(width, minimum, gap);
    return (width - gap * (columns - 1)) / columns;
}

std::vector<CellRows::Row> CellRows::split(const std::vector<double> &heights, int columns)
{
    std::vector<Row> rows;
    const int count = int(heights.size());
    for (int start = 0; start < count; start += columns) {
        const int end = std::min(count, start + columns);
        const double height = *std::max_element(heights.begin() + start, heights.begin() + end);
        rows.push_back({start, end, height});
    }
    return rows;
}

std::vector<CellRows::Row> CellRows::rows(double width) const
{
    const double cell = cellWidth(width, m_minimum, m_gap);
    std::vector<double> heights;
    heights.reserve(m_items.size());
    for (QLayoutItem *item : m_items)
        heights.push_back(measuredHeight(item, cell));
    return split(heights, columnCount(width, m_minimum, m_gap));
}

double CellRows::heightAt(double width) const
{
    const std::vector<Row> all = rows(width);
    if (all.empty())
        return 0;
    double height = m_gap * double(all.size() - 1);
    for (const Row &row : all)
        height += row.height;
    return height;
}

void CellRows::addItem(QLayoutItem *item)
{
    m_items.push_back(item);
    invalidate();
}

QLayoutItem *CellRows::itemAt(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return m_items[std::size_t(index)];
}

QLayoutItem *CellRows::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem *item = m_items[std::size_t(index)];
    m_items.erase(m_items.begin() + index);
    invalidate();
    return item;
}

int CellRows::count() const
{
    return int(m_items.size());
}

QSize CellRows::sizeHint() const
{
    // Measured without a width, the layout is one column of the minimum.
    return {int(std::ceil(m_minimum)), int(std::ceil(heightAt(m_minimum)))};
}

QSize CellRows::minimumSize() const
{
    return {0, 0};
}

int CellRows::heightForWidth(int width) const
{
    return int(std::ceil(heightAt(width)));
}

void CellRows::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const double width = rect.width();
    const double cell = cellWidth(width, m_minimum, m_gap);
    double y = rect.top();
    for (const Row &row : rows(width)) {
        for (int index = row.start; index < row.end; ++index) {
            const double x = rect.left() + (index - row.start) * (cell + m_gap);
            m_items[std::size_t(index)]->setGeometry(
                QRect(int(std::round(x)), int(std::round(y)), int(std::round(x + cell) - std::round(x)),
                      int(std::round(y + row.height) - std::round(y))));
        }
        y += row.height + m_gap;
    }
}

} // namespace quorl
