#include "widgets/layout/scroll_bar_at_once.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>

#include <memory>

namespace quorl {

void showScrollBarAtOnce(QAbstractScrollArea &area)
{
    // Setting the policy lays out the area's bars and viewport at once.
    // Doing so narrows the viewport, which sets the range again from
    // within: that round is left to the one under way.
    auto settling = std::make_shared<bool>(false);
    QObject::connect(area.verticalScrollBar(), &QScrollBar::rangeChanged, &area,
                     [area = &area, settling] {
                         if (*settling || !area->isVisible()
                             || area->verticalScrollBarPolicy() != Qt::ScrollBarAsNeeded)
                             return;
                         *settling = true;
                         area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
                         *settling = false;
                     });
}

void layOutNow(QScrollArea &area)
{
    if (!area.isVisible() || !area.widget())
        return;
    if (QLayout *layout = area.widget()->layout())
        layout->activate();
    // What the area does on the loop's next turn: measures its content
    // for the viewport and sets its scroll bar.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(&area, &request);
}

} // namespace quorl
