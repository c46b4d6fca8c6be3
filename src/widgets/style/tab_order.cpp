#include "widgets/style/tab_order.h"

#include "widgets/style/assistive_roles.h"
#include "widgets/style/focus_place.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace quorl {
namespace {

// Whether a control inside `content` takes Tab, looked for depth first so
// that a column of controls answers at its first.
bool holdsTabStop(const QWidget &content)
{
    for (const QObject *child : content.children()) {
        const auto *widget = qobject_cast<const QWidget *>(child);
        if (!widget || widget->isWindow() || widget->isHidden())
            continue;
        if (((widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled()) || holdsTabStop(*widget))
            return true;
    }
    return false;
}

// Gives the column its stop again while nothing inside it takes one, and
// takes it away once something does. The column learns of both from its
// viewport: it is given its content there, it shows with what was put in
// the content while hidden, and the content's layout asks the shown
// viewport for room whenever what it holds changes.
class ColumnStop final : public QObject {
public:
    explicit ColumnStop(QScrollArea &column) : QObject(&column), m_column(column)
    {
        column.viewport()->installEventFilter(this);
        follow();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::ChildAdded
            || event->type() == QEvent::Show)
            follow();
        return false;
    }

private:
    void follow()
    {
        const bool stops = !m_column.widget() || !holdsTabStop(*m_column.widget());
        m_column.setFocusPolicy(stops ? Qt::StrongFocus : Qt::NoFocus);
        // A column that held the focus as the stop of its empty content, as
        // a part drawn anew before its controls were made gives it, hands it
        // to its first control once there is one: kept by a column that
        // takes no Tab, the focus stood nowhere the next drawing could find
        // and went out of the pane with it.
        if (!stops && m_column.hasFocus())
            focusFirstControl(*m_column.widget());
    }

    QScrollArea &m_column;
};

// Scrolls each column that passes Tab through to the control Tab or
// Shift+Tab gives the focus to inside it. The area scrolls so itself only
// when Tab moves within it, and the focus may come from outside it too; a
// control the mouse presses, or the focus put back after a change, leaves
// the column where it is. One for the application.
class TabIntoColumns final : public QObject {
public:
    explicit TabIntoColumns(QObject *parent) : QObject(parent) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::FocusIn || !watched->isWidgetType())
            return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason)
            return false;
        auto *control = static_cast<QWidget *>(watched);
        for (QWidget *above = control->parentWidget(); above; above = above->parentWidget())
            if (auto *column = qobject_cast<QScrollArea *>(above); column && passesTab(*column))
                column->ensureWidgetVisible(control);
        return false;
    }

private:
    static bool passesTab(const QScrollArea &column)
    {
        const QObjectList &parts = column.children();
        return std::any_of(parts.begin(), parts.end(),
                           [](const QObject *part) { return dynamic_cast<const ColumnStop *>(part); });
    }
};

} // namespace

void placeInTabOrderBefore(QWidget &next, QWidget &block)
{
    QWidget *after = next.previousInFocusChain();
    while (after && after != &next && (after == &block || block.isAncestorOf(after)))
        after = after->previousInFocusChain();
    if (!after || after == &next)
        return;
    std::vector<QWidget *> controls;
    QWidget *widget = &block;
    do {
        if (widget->focusPolicy() != Qt::NoFocus && (widget == &block || block.isAncestorOf(widget)))
            controls.push_back(widget);
        widget = widget->nextInFocusChain();
    } while (widget && widget != &block);
    // Qt orders a control only after one that takes the focus; the widget
    // before `next` may be a plain container, or the window itself where
    // `next` leads its Tab order, so it takes the focus while it is used.
    const Qt::FocusPolicy kept = after->focusPolicy();
    if (kept == Qt::NoFocus)
        after->setFocusPolicy(Qt::TabFocus);
    QWidget *previous = after;
    for (QWidget *control : controls) {
        QWidget::setTabOrder(previous, control);
        previous = control;
    }
    after->setFocusPolicy(kept);
}

void passTabThrough(QScrollArea &column, const QString &name)
{
    announceAsPane(column, name);
    new ColumnStop(column);
    static QPointer<TabIntoColumns> following;
    if (!following)
        following = new TabIntoColumns(qApp);
}

} // namespace quorl
