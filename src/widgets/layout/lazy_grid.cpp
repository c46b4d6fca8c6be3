#include "widgets/layout/lazy_grid.h"

#include "widgets/style/tab_order.h"

#include <QEvent>

#include <algorithm>
#include <iterator>

namespace quorl {
namespace {

// A made cell that measures other than estimated moves the rows below; a
// few rounds settle what comes into view because of that.
constexpr int gridSettlingRounds = 4;

int gridCellHeight(const QWidget &cell, int width)
{
    const int height = cell.hasHeightForWidth() ? cell.heightForWidth(width) : cell.sizeHint().height();
    return std::clamp(height, cell.minimumHeight(), cell.maximumHeight());
}


} // namespace

LazyGrid::LazyGrid(Cells cells, QWidget *parent)
    : QWidget(parent), m_cells(std::move(cells)), m_made(std::size_t(std::max(0, m_cells.count)), nullptr)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int LazyGrid::columns(int width) const
{
    const int content = width - m_cells.outside.left() - m_cells.outside.right();
    return std::max(1, (content + m_cells.spacing) / (m_cells.minimumWidth + m_cells.spacing));
}

QWidget *LazyGrid::made(int cell) const
{
    return cell >= 0 && cell < int(m_made.size()) ? m_made[std::size_t(cell)] : nullptr;
}

std::vector<QWidget *> LazyGrid::madeInOrder() const
{
    std::vector<QWidget *> made;
    std::copy_if(m_made.begin(), m_made.end(), std::back_inserter(made), [](QWidget *cell) { return cell; });
    return made;
}

LazyGrid::Measure LazyGrid::measure(int width) const
{
    const int horizontal = m_cells.outside.left() + m_cells.outside.right();
    const int vertical = m_cells.outside.top() + m_cells.outside.bottom();
    Measure measured;
    measured.columns = columns(width);
    const int content = std::max(1, (width - horizontal - m_cells.spacing * (measured.columns - 1)) / measured.columns);
    measured.cellWidth = content + horizontal;
    const int rows = (int(m_made.size()) + measured.columns - 1) / measured.columns;
    measured.tops.resize(std::size_t(rows) + 1);
    int top = 0;
    for (int row = 0; row < rows; ++row) {
        measured.tops[std::size_t(row)] = top;
        int rowHeight = 0;
        const int end = std::min(int(m_made.size()), (row + 1) * measured.columns);
        for (int cell = row * measured.columns; cell < end; ++cell) {
            const QWidget *made = m_made[std::size_t(cell)];
            rowHeight = std::max(rowHeight, (made ? gridCellHeight(*made, measured.cellWidth) : m_cells.estimate) - vertical);
        }
        top += rowHeight + m_cells.spacing;
    }
    measured.tops.back() = rows > 0 ? top - m_cells.spacing + vertical : 0;
    return measured;
}

int LazyGrid::heightForWidth(int width) const
{
    return measure(width).tops.back();
}

QSize LazyGrid::sizeHint() const
{
    const int least = m_cells.minimumWidth + m_cells.outside.left() + m_cells.outside.right();
    return {least, heightForWidth(std::max(width(), least))};
}

QSize LazyGrid::minimumSizeHint() const
{
    return {m_cells.minimumWidth + m_cells.outside.left() + m_cells.outside.right(), 0};
}

bool LazyGrid::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest)
        arrange();
    return QWidget::event(event);
}

void LazyGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void LazyGrid::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    arrange();
}

void LazyGrid::arrange()
{
    const std::optional<QRect> shown = m_shown.visible();
    if (m_arranging || !shown || !isVisible())
        return;
    m_arranging = true;
    const QRect view = *shown;
    const int screen = view.height();
    Measure measured = measure(width());
    // The rows that meet the range from `top` to `bottom`, none when the
    // range misses the grid.
    const auto rowsIn = [&measured](int top, int bottom) -> std::pair<int, int> {
        const int end = measured.tops.back();
        if (measured.tops.size() < 2 || bottom < 0 || top >= end)
            return {0, -1};
        return {rowStartingAtOrAbove(measured.tops, std::max(0, top)), rowStartingAtOrAbove(measured.tops, std::min(bottom, end - 1))};
    };
    const auto unmade = [this, &measured](int row) {
        const int end = std::min(int(m_made.size()), (row + 1) * measured.columns);
        for (int cell = row * measured.columns; cell < end; ++cell)
            if (!m_made[std::size_t(cell)])
                return true;
        return false;
    };
    for (int round = 0; round < gridSettlingRounds; ++round) {
        const auto [first, last] = rowsIn(view.top(), view.bottom());
        bool madeAny = false;
        for (int row = first; row <= last; ++row)
            if (unmade(row)) {
                make(row, measured);
                madeAny = true;
            }
        if (!madeAny)
            break;
        measured = measure(width());
    }
    // Rows near the visible part wait for later turns, nearest first.
    const auto [shownFirst, shownLast] = rowsIn(view.top(), view.bottom());
    const auto [nearFirst, nearLast] = rowsIn(view.top() - screen, view.bottom() + screen);
    bool aheadLeft = false;
    for (int distance = 1; nearLast >= nearFirst && distance <= nearLast - nearFirst + 1; ++distance)
        for (const int row : {shownLast + distance, shownFirst - distance}) {
            if (row < nearFirst || row > nearLast || (row >= shownFirst && row <= shownLast) || !unmade(row))
                continue;
            if (m_aheadBudget == 0) {
                aheadLeft = true;
                continue;
            }
            --m_aheadBudget;
            make(row, measured);
            measured = measure(width());
        }
    m_aheadBudget = 0;
    if (aheadLeft)
        m_makeAhead.request();

    const int step = measured.cellWidth - m_cells.outside.left() - m_cells.outside.right() + m_cells.spacing;
    for (std::size_t cell = 0; cell < m_made.size(); ++cell)
        if (QWidget *made = m_made[cell]) {
            const int row = int(cell) / measured.columns;
            made->setGeometry(int(cell) % measured.columns * step, measured.tops[std::size_t(row)], measured.cellWidth,
                              gridCellHeight(*made, measured.cellWidth));
        }
    if (measured.tops.back() != height())
        updateGeometry();
    m_arranging = false;
}

void LazyGrid::make(int row, const Measure &measure)
{
    const int end = std::min(int(m_made.size()), (row + 1) * measure.columns);
    for (int cell = row * measure.columns; cell < end; ++cell) {
        if (m_made[std::size_t(cell)])
            continue;
        QWidget *made = m_cells.make(cell);
        made->setParent(this);
        m_made[std::size_t(cell)] = made;
        followInFocusChain(cell);
        made->show();
    }
}

void LazyGrid::followInFocusChain(int cell)
{
    // A cell made joins the window's focus chain at its end; Tab follows
    // the cells' order instead, whichever was made first, and the first
    // one made comes where the grid stands.
    QWidget &made = *m_made[std::size_t(cell)];
    const auto isMade = [](const QWidget *other) { return other != nullptr; };
    const auto later = std::find_if(m_made.begin() + cell + 1, m_made.end(), isMade);
    if (later != m_made.end()) {
        placeInTabOrderBefore(**later, made);
        return;
    }
    const auto earlier = std::find_if(std::make_reverse_iterator(m_made.begin() + cell), m_made.rend(), isMade);
    QWidget *anchor = earlier != m_made.rend() ? *earlier : this;
    QWidget *next = anchor->nextInFocusChain();
    while (next != anchor && (anchor->isAncestorOf(next) || next == &made || made.isAncestorOf(next)))
        next = next->nextInFocusChain();
    if (next != anchor)
        placeInTabOrderBefore(*next, made);
}

} // namespace quorl
