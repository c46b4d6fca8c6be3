#include "lifecycle/views/column_reach.h"

#include "lifecycle/views/lifecycle_board.h"

#include <QEvent>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>

namespace quorl {

ColumnReach::ColumnReach(BoardColumn &column, std::function<void()> look, std::function<void()> grown)
    : QObject(&column), m_column(column), m_look(std::move(look)), m_grown(std::move(grown))
{
    connect(column.items().verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { m_look(); });
    column.items().viewport()->installEventFilter(this);
}

int ColumnReach::below(const BoardColumn &column)
{
    // The made items' height at the column's width, as the scroll bar
    // learns it only once the column is laid out again.
    const QScrollArea &items = column.items();
    const int tall = items.widget()->heightForWidth(items.viewport()->width());
    const int made = tall >= 0 ? tall : items.widget()->sizeHint().height();
    return made - items.verticalScrollBar()->value() - items.viewport()->height();
}

bool ColumnReach::near(const BoardColumn &column)
{
    return below(column) <= column.items().viewport()->height() / 2;
}

ColumnReach::Filling::Filling(BoardColumn &column)
    : m_stack(*column.items().widget()),
      m_width(m_stack.width() - m_stack.layout()->contentsMargins().left()
              - m_stack.layout()->contentsMargins().right()),
      m_spacing(m_stack.layout()->spacing()),
      m_enough(column.items().viewport()->height() / 2),
      m_below(below(column))
{
}

void ColumnReach::Filling::add(QWidget &item)
{
    item.setParent(&m_stack);
    item.ensurePolished();
    m_below += (item.hasHeightForWidth() ? item.heightForWidth(m_width) : item.sizeHint().height()) + m_spacing;
}

bool ColumnReach::eventFilter(QObject *watched, QEvent *event)
{
    // Grown, a column's view may reach past its made items once laid out.
    if (event->type() == QEvent::Resize && m_grown)
        m_grown();
    else if (event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, [this] { m_look(); }, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

} // namespace quorl
