#pragma once

#include "platform/desktop/desktop_opening.h"

#include <QObject>

#include <utility>

namespace quorl::testing {

// The answer of a desktop that opens nothing, as xdg-open's end gives it:
// later, on the main thread, and only while the caller lives.
inline void refuseOpening(QObject &caller, DesktopOpenFailed failed)
{
    QMetaObject::invokeMethod(
        &caller, [failed = std::move(failed)] { failed("nothing on this computer is set up to open it"); },
        Qt::QueuedConnection);
}

} // namespace quorl::testing
