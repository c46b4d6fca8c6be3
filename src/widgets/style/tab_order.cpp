#include "widgets/style/tab_order.h"

#include <QWidget>

#include <vector>

namespace quorl {
namespace {

bool takesFocus(const QWidget &widget)
{
    return widget.focusPolicy() != Qt::NoFocus;
}

} // namespace

void placeInTabOrderBefore(QWidget &next, QWidget &block)
{
    // Qt orders only controls that take the focus, after one that does.
    QWidget *after = next.previousInFocusChain();
    while (after && after != &next && (!takesFocus(*after) || &block == after || block.isAncestorOf(after)))
        after = after->previousInFocusChain();
    if (!after || after == &next)
        return;
    std::vector<QWidget *> controls;
    QWidget *widget = &block;
    do {
        if (takesFocus(*widget) && (widget == &block || block.isAncestorOf(widget)))
            controls.push_back(widget);
        widget = widget->nextInFocusChain();
    } while (widget && widget != &block);
    for (QWidget *control : controls) {
        QWidget::setTabOrder(after, control);
        after = control;
    }
}

} // namespace quorl
