#include "screens/background_page.h"

#include "widgets/style/lifecycle_style.h"

#include <QPainter>

namespace quorl::testing {

BackgroundPage::BackgroundPage()
{
    setObjectName(QStringLiteral("page"));
}

void BackgroundPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), LifecycleStyle::background.in(palette()));
}

} // namespace quorl::testing
