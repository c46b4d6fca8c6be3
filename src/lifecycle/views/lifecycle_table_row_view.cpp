#include "lifecycle/views/lifecycle_table_row_view.h"

#include "widgets/buttons/more_menu.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/assistive_roles.h"
#include "widgets/tables/table_cells.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace quorl {

namespace {

bool fillsWidth(const QWidget &cell)
{
    return cell.hasHeightForWidth() || (cell.sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag);
}

} // namespace

LifecycleTable::RowView::RowView(LifecycleTable &table, int index) : QWidget(&table), m_table(table), m_index(index)
{
    m_id = table.m_rows.id ? table.m_rows.id(index) : QString::number(index);
    const bool named = table.m_interactive && table.m_rows.select && table.m_rows.name;
    if (named)
        announceAsRow(*this, table.m_rows.name(index), [this] { m_table.m_rows.select(m_index); });
    else
        setAssistiveName(*this, readName(index));
    setAttribute(Qt::WA_Hover);
    makeCells();
    follow();
    if (table.m_rows.menu)
        m_actions = new LifecycleParts::MoreMenu(
            QStringLiteral("Actions"), [this](QMenu &menu) { m_table.m_rows.menu(m_index, menu); }, this);
    nameActions();
    if (table.m_interactive && table.m_rows.select)
        setCursor(Qt::PointingHandCursor);
    findTabStops();
}

void LifecycleTable::RowView::move(int index)
{
    m_index = index;
    m_id = m_table.m_rows.id ? m_table.m_rows.id(index) : QString::number(index);
    setAssistiveName(*this, readName(index));
    nameActions();
    follow();
}

void LifecycleTable::RowView::nameActions()
{
    const QString row = readName(m_index);
    if (m_actions)
        setAssistiveName(*m_actions, row.isEmpty() ? QStringLiteral("Actions")
                                                   : QStringLiteral("Actions for %1").arg(row));
}

void LifecycleTable::RowView::refill(int index)
{
    // The window's focus, which it keeps while another window is in
    // front and gives back as it comes forward again.
    const QWidget *focused = window()->focusWidget();
    bool inCell = false;
    for (QWidget *cell : m_cells)
        inCell = inCell || (cell && focused && (cell == focused || cell->isAncestorOf(focused)));
    for (QWidget *cell : m_cells)
        delete cell;
    m_cells.clear();
    m_index = index;
    makeCells();
    move(index);
    for (QWidget *cell : m_cells)
        if (cell && !cell->testAttribute(Qt::WA_WState_ExplicitShowHide))
            cell->show();
    if (m_actions)
        m_actions->raise();
    m_measuredAt.clear();
    m_laidOut = false;
    m_tabStops.clear();
    findTabStops();
    if (inCell && !m_tabStops.empty())
        m_tabStops.front()->setFocus(Qt::OtherFocusReason);
}

double LifecycleTable::RowView::measuredHeight(const std::vector<std::pair<double, double>> &spans)
{
    if (spans != m_measuredAt) {
        m_measuredAt = spans;
        m_height = std::ceil(contentHeight(spans) + 2 * rowPadding);
        m_laidOut = false;
    }
    return m_height;
}

void LifecycleTable::RowView::place(const QRect &frame, const std::vector<std::pair<double, double>> &spans)
{
    if (frame != geometry()) {
        const bool resized = frame.size() != size();
        setGeometry(frame);
        m_laidOut = m_laidOut && !resized;
    }
    if (!m_laidOut) {
        layoutCells(spans);
        m_laidOut = true;
    }
    // Shown only once at its place, so its cells lay their content out
    // once, at their own width.
    if (isHidden())
        show();
}

double LifecycleTable::RowView::contentHeight(const std::vector<std::pair<double, double>> &spans) const
{
    double tallest = 0;
    for (std::size_t column = 0; column < m_cells.size(); ++column) {
        const QWidget *cell = m_cells[column];
        if (!cell)
            continue;
        const int inner = std::max(0, int(std::floor(spans[column].second - 2 * padding)));
        const int height = cell->hasHeightForWidth() ? cell->heightForWidth(inner) : cell->sizeHint().height();
        tallest = std::max(tallest, double(height));
    }
    if (m_actions)
        tallest = std::max(tallest, double(m_actions->sizeHint().height()));
    return tallest;
}

void LifecycleTable::RowView::layoutCells(const std::vector<std::pair<double, double>> &spans)
{
    const double inner = height() - 2 * rowPadding;
    for (std::size_t column = 0; column < m_cells.size(); ++column) {
        QWidget *cell = m_cells[column];
        if (!cell)
            continue;
        const auto [left, width] = spans[column];
        const double available = std::max(0.0, width - 2 * padding);
        const Qt::Alignment alignment = m_table.m_columns[column].alignment;
        // A flexible column's leading content takes the width it is
        // offered, so what it cuts or wraps uses all of it.
        const bool fills = fillsWidth(*cell) || (m_table.m_columns[column].flexible &&
                                                 !(alignment & (Qt::AlignRight | Qt::AlignHCenter)));
        const double cellWidth = fills ? available : std::min(available, double(cell->sizeHint().width()));
        const double cellHeight =
            std::min(inner, double(cell->hasHeightForWidth() ? cell->heightForWidth(int(cellWidth))
                                                             : cell->sizeHint().height()));
        double x = left + padding;
        if (alignment & Qt::AlignRight)
            x += available - cellWidth;
        else if (alignment & Qt::AlignHCenter)
            x += (available - cellWidth) / 2;
        double y = rowPadding;
        if (alignment & Qt::AlignBottom)
            y += inner - cellHeight;
        else if (!(alignment & Qt::AlignTop))
            y += (inner - cellHeight) / 2;
        cell->setGeometry(QRectF(x, y, cellWidth, cellHeight).toRect());
    }
    if (m_actions) {
        const double left = width() - actionsWidth;
        m_actions->move(int(std::lround(left + (actionsWidth - m_actions->width()) / 2)),
                        (height() - m_actions->height()) / 2);
    }
}

void LifecycleTable::RowView::enterEvent(QEnterEvent *event)
{
    m_table.entered(m_id);
    QWidget::enterEvent(event);
}

void LifecycleTable::RowView::leaveEvent(QEvent *event)
{
    m_table.left(m_id);
    QWidget::leaveEvent(event);
}

void LifecycleTable::RowView::mouseReleaseEvent(QMouseEvent *event)
{
    const bool inCells = event->position().x() < width() - (m_actions ? actionsWidth : 0);
    if (event->button() == Qt::LeftButton && inCells && m_table.m_interactive && m_table.m_rows.select &&
        rect().contains(event->position().toPoint())) {
        m_table.m_rows.select(m_index);
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void LifecycleTable::RowView::keyPressEvent(QKeyEvent *event)
{
    // As in a desktop list, Up and Down go from row to row.
    const int step = event->key() == Qt::Key_Down ? 1 : event->key() == Qt::Key_Up ? -1 : 0;
    if (step && event->modifiers() == Qt::NoModifier && m_table.focusRowBeside(m_index, step)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LifecycleTable::RowView::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_actions)
        return QWidget::contextMenuEvent(event);
    QMenu menu(this);
    m_actions->fill(menu);
    if (!menu.isEmpty())
        menu.exec(event->globalPos());
    event->accept();
}

void LifecycleTable::RowView::makeCells()
{
    m_key = m_table.m_rows.key ? m_table.m_rows.key(m_index) : QString();
    if (m_table.m_rows.cells)
        m_cells = m_table.m_rows.cells(m_index);
    // Cells beyond the columns are not shown.
    while (m_cells.size() > m_table.m_columns.size()) {
        delete m_cells.back();
        m_cells.pop_back();
    }
    for (QWidget *cell : m_cells)
        if (cell)
            cell->setParent(this);
}

void LifecycleTable::RowView::findTabStops()
{
    const auto add = [this](QWidget *part) {
        if (!part)
            return;
        if (part->focusPolicy() != Qt::NoFocus)
            m_tabStops.push_back(part);
        for (QWidget *control : part->findChildren<QWidget *>())
            if (control->focusPolicy() != Qt::NoFocus)
                m_tabStops.push_back(control);
    };
    if (focusPolicy() != Qt::NoFocus)
        m_tabStops.push_back(this);
    for (QWidget *cell : m_cells)
        add(cell);
    add(m_actions);
}

void LifecycleTable::RowView::follow()
{
    const bool muted = m_table.m_rows.muted && m_table.m_rows.muted(m_index);
    for (QWidget *cell : m_cells)
        if (auto *title = qobject_cast<TableTitle *>(cell))
            title->setMuted(muted);
}

} // namespace quorl
