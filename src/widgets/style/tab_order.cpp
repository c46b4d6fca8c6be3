#include "widgets/style/tab_order.h"

#include <QAbstractScrollArea>
#include <QWidget>

#include <vector>

namespace quorl {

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

void passTabThrough(QAbstractScrollArea &column)
{
    column.setFocusPolicy(Qt::NoFocus);
}

} // namespace quorl
