#pragma once

#include <functional>
#include <string>

class QObject;
class QUrl;

namespace quorl {

// Why the desktop opened nothing, as the end of a sentence ("it is not there").
using DesktopOpenFailed = std::function<void(const std::string &cause)>;

// Hands a link, file or folder to the desktop through xdg-open, run as a
// child of its own without a shell, and returns at once: xdg-open may stay
// until the application it started closes. When it ends having opened
// nothing, or cannot start, `failed` is called on the main thread with the
// cause, unless `caller` has gone by then. A success says nothing.
void openOnDesktop(const QUrl &url, QObject &caller, DesktopOpenFailed failed);

} // namespace quorl
