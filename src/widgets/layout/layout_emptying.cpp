#include "widgets/layout/layout_emptying.h"

#include <QBoxLayout>
#include <QLayout>
#include <QWidget>

namespace quorl {

namespace {

template<typename Discard>
void empty(QLayout &layout, const Discard &discard)
{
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
