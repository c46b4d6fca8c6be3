#include "lifecycle/pages/releases/scroll_ground.h"

#include <QScrollArea>

namespace quorl {

void clearScrollGround(QScrollArea &scroll)
{
    scroll.viewport()->setAutoFillBackground(false);
    if (QWidget *content = scroll.widget())
        content->setAutoFillBackground(false);
}

} // namespace quorl
