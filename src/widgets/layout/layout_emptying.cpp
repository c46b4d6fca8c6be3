#include "widgets/layout/layout_emptying.h"

#include "widgets/style/focus_rescue.h"

#include <QBoxLayout>
#include <QLayout>
#include <QWidget>

namespace quorl {

namespace {

// The focus in a widget taken out goes to the control that stands in its
// place once the layout is filled again.
void letFocusGoFrom(const QWidget &widget)
{
    if (FocusRescue *rescue = FocusRescue::instance())
        rescue->aboutToRemove(widget);
}

void letFocusGoFromLayout(const QLayout &layout)
{
    for (int at = 0; at < layout.count(); ++at) {
        QLayoutItem *item = layout.itemAt(at);
        if (QWidget *widget = item->widget())
            letFocusGoFrom(*widget);
        else if (const QLayout *inner = item->layout())
            letFocusGoFromLayout(*inner);
    }
}

// The focus's place is taken while the layout is whole, before its first
// widget goes.
template<typename Discard>
void empty(QLayout &layout, const Discard &discard)
{
    letFocusGoFromLayout(layout);
    while (QLayoutItem *item = layout.takeAt(0)) {
        if (QWidget *widget = item->widget())
            discard(widget);
        if (QLayout *inner = item->layout())
            empty(*inner, discard);
        delete item;
    }
}

} // namespace

void emptyLayout(QLayout &layout)
{
    empty(layout, [](QWidget *widget) { delete widget; });
}

void emptyLayoutLater(QLayout &layout)
{
    empty(layout, [](QWidget *widget) {
        widget->hide();
        widget->deleteLater();
    });
}

void replaceInLayoutLater(QBoxLayout &layout, QWidget *old, QWidget *replacement)
{
    if (!old) {
        layout.insertWidget(0, replacement);
        return;
    }
    letFocusGoFrom(*old);
    delete layout.replaceWidget(old, replacement);
    old->hide();
    old->deleteLater();
}

void fillHidden(QWidget &list, const std::function<void()> &fill)
{
    list.hide();
    fill();
    list.setVisible(list.layout() && list.layout()->count() > 0);
}

} // namespace quorl
