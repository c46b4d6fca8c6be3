#include "shell/project_window/page_first_stop.h"

#include <QLayout>
#include <QLineEdit>
#include <QWidget>

namespace quorl {

namespace {

bool placedBy(const QLayout &layout, const QWidget &widget)
{
    for (int index = 0; index < layout.count(); ++index) {
        QLayoutItem *item = layout.itemAt(index);
        if (item->widget() == &widget || (item->layout() && placedBy(*item->layout(), widget)))
            return true;
    }
    return false;
}

// Shown, or made just now in a layout that shows it on its next turn (a
// page's bar made again), all the way up to the page.
bool shownIn(const QWidget &widget, const QWidget &page)
{
    for (const QWidget *part = &widget; part != &page; part = part->parentWidget()) {
        if (!part || part->isWindow())
            return false;
        if (!part->isHidden())
            continue;
        const QWidget *holder = part->parentWidget();
        if (part->testAttribute(Qt::WA_WState_ExplicitShowHide) || !holder || !holder->layout() ||
            !placedBy(*holder->layout(), *part))
            return false;
    }
    return true;
}

// As Tab chooses its next stop.
bool tabStop(const QWidget &widget, const QWidget &page)
{
    return (widget.focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget.focusProxy() && widget.isEnabled() &&
           shownIn(widget, page);
}

} // namespace

QWidget *pageFirstStop(QWidget &page)
{
    QWidget &window = *page.window();
    QWidget *first = nullptr;
    for (QWidget *widget = window.nextInFocusChain(); widget != &window; widget = widget->nextInFocusChain()) {
        if (!page.isAncestorOf(widget) || !tabStop(*widget, page))
            continue;
        if (const auto *field = qobject_cast<const QLineEdit *>(widget); field && !field->isReadOnly())
            return widget;
        if (!first)
            first = widget;
    }
    return first;
}

} // namespace quorl
