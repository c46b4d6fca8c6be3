#include "platform/theme/sizes.h"

#include <QGuiApplication>
#include <QScreen>

namespace quorl {

double fontPointSize(double pixels)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return pixels * 72.0 / dpi;
}

} // namespace quorl
