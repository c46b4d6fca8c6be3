#include "widgets/style/thin_scroll_bars.h"

#include <QStyleFactory>

namespace quorl {

ThinScrollBarStyle::ThinScrollBarStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int ThinScrollBarStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                                  QStyleHintReturn *returnData) const
{
    if (hint == SH_ScrollBar_Transient)
        return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace quorl
