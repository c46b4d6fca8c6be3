#include "lifecycle/views/lifecycle_table.h"

#include "lifecycle/views/lifecycle_table_row_view.h"

#include <QScrollArea>

#include <algorithm>

namespace quorl {

bool LifecycleTable::focusRowBeside(int index, int step)
{
    if (index < 0 || std::size_t(index) >= m_lineOfRow.size())
        return false;
    for (int line = m_lineOfRow[std::size_t(index)] + step; line >= 0 && line < int(m_lines.size()); line += step) {
        if (m_lines[std::size_t(line)].kind != Line::Kind::row)
            continue;
        auto *view = static_cast<RowView *>(row(m_lines[std::size_t(line)].index));
        if (!view || view->tabStops().empty())
            return false;
        QWidget *stop = view->tabStops().front();
        stop->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        // Qt scrolls to what Tab reaches, not to what takes the focus so.
        for (QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget())
            if (auto *scroller = qobject_cast<QScrollArea *>(ancestor)) {
                scroller->ensureWidgetVisible(view, 0, 0);
                break;
            }
        return true;
    }
    return false;
}

void LifecycleTable::focusLine(int at)
{
    // The row at that line or the first below it, else the last above it;
    // with no row left, the table itself, from where Tab and Shift+Tab go
    // on to the controls around it.
    const Line *found = nullptr;
    for (const Line &line : m_lines)
        if (line.kind == Line::Kind::row && (!found || &line - m_lines.data() <= at))
            found = &line;
    for (std::size_t line = std::size_t(std::max(0, at)); line < m_lines.size() && found; ++line)
        if (m_lines[line].kind == Line::Kind::row) {
            found = &m_lines[line];
            break;
        }
    const int index = found ? found->index : -1;
    RowView *view = index >= 0 ? static_cast<RowView *>(row(index)) : nullptr;
    if (view && !view->tabStops().empty())
        view->tabStops().front()->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

void LifecycleTable::followLinesInTabOrder()
{
    // Rows are made in the rows' order and as they come into view; Tab
    // reaches them as the lines show them, each group's rows together.
    // Only the rows made since the last time are put in their places, each
    // after the nearest made row above it: ordering every made row again
    // on each step of a long scroll took longer than making the new ones.
    if (m_untabbed.empty())
        return;
    const auto byLine = [this](int a, int b) { return m_lineOfRow[std::size_t(a)] < m_lineOfRow[std::size_t(b)]; };
    std::sort(m_untabbed.begin(), m_untabbed.end(), byLine);
    const auto first = std::find_if(m_untabbed.begin(), m_untabbed.end(),
                                    [this](int index) { return !m_made[std::size_t(index)]->tabStops().empty(); });
    // A new row above every ordered one would have to go before them,
    // which the tab chain cannot be told: all made rows are ordered anew.
    if (first != m_untabbed.end() && !tabStopAbove(*first) && hasOrderedTabStops()) {
        m_untabbed.clear();
        for (std::size_t index = 0; index < m_made.size(); ++index)
            if (m_made[index])
                m_untabbed.push_back(int(index));
        std::sort(m_untabbed.begin(), m_untabbed.end(), byLine);
    }
    for (const int index : m_untabbed) {
        const std::vector<QWidget *> &stops = m_made[std::size_t(index)]->tabStops();
        if (stops.empty())
            continue;
        QWidget *previous = tabStopAbove(index);
        if (!previous)
            previous = tabStopBeforeTable();
        for (QWidget *stop : stops) {
            if (previous)
                QWidget::setTabOrder(previous, stop);
            previous = stop;
        }
    }
    m_untabbed.clear();
}

bool LifecycleTable::hasOrderedTabStops() const
{
    std::vector<bool> pending(m_made.size(), false);
    for (const int index : m_untabbed)
        pending[std::size_t(index)] = true;
    for (std::size_t index = 0; index < m_made.size(); ++index)
        if (m_made[index] && !pending[index] && !m_made[index]->tabStops().empty())
            return true;
    return false;
}

QWidget *LifecycleTable::tabStopAbove(int index) const
{
    for (int line = m_lineOfRow[std::size_t(index)] - 1; line >= 0; --line) {
        const Line &above = m_lines[std::size_t(line)];
        const RowView *view = above.kind == Line::Kind::row ? m_made[std::size_t(above.index)] : nullptr;
        if (view && !view->tabStops().empty())
            return view->tabStops().back();
    }
    return nullptr;
}

// A row made after the window's other parts joins the end of its tab
// chain: the topmost goes after the control that stands before the table.
QWidget *LifecycleTable::tabStopBeforeTable() const
{
    for (QWidget *widget = previousInFocusChain(); widget != this && widget != window();
         widget = widget->previousInFocusChain())
        if (widget->focusPolicy() != Qt::NoFocus && !isAncestorOf(widget))
            return widget;
    return nullptr;
}

bool LifecycleTable::keepFocused(RowView &view)
{
    int index = 0;
    if (m_rows.id) {
        while (index < m_rows.count && m_rows.id(index) != view.id())
            ++index;
    } else {
        index = view.index();
    }
    if (index >= m_rows.count)
        return false;
    // A keyed row that shows the same is shown as it is; its widths were
    // learnt when it was made.
    if (m_rows.key && m_rows.key(index) == view.key()) {
        view.move(index);
    } else {
        view.refill(index);
        measure(view);
    }
    m_made[std::size_t(index)] = &view;
    m_untabbed.push_back(index);
    return true;
}

} // namespace quorl
