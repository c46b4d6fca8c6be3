#include "shell/project_window/page_first_stop.h"

#include <QLineEdit>
#include <QWidget>

namespace quorl {

namespace {

// As Tab chooses its next stop.
bool tabStop(const QWidget &widget, const QWidget &window)
{
    return (widget.focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget.focusProxy() && widget.isEnabled() &&
           widget.isVisibleTo(&window);
}

} // namespace

QWidget *pageFirstStop(QWidget &page)
{
    QWidget &window = *page.window();
    QWidget *first = nullptr;
    for (QWidget *widget = window.nextInFocusChain(); widget != &window; widget = widget->nextInFocusChain()) {
        if (!page.isAncestorOf(widget) || !tabStop(*widget, window))
            continue;
        if (const auto *field = qobject_cast<const QLineEdit *>(widget); field && !field->isReadOnly())
            return widget;
        if (!first)
            first = widget;
    }
    return first;
}

} // namespace quorl
