#pragma once

#include "platform/desktop/desktop_opening.h"

class QObject;
class QUrl;

namespace quorl {

// What the desktop does with a local file: open it with the application it
// names for the file's type. Tests replace it, so no test hands a file to a
// real application. Showing a file in the file manager is FileReveal's.
class DesktopFiles {
public:
    virtual ~DesktopFiles() = default;
    // Returns at once; when nothing opens the file, `failed` hears why, on
    // the main thread and only while `caller` lives.
    virtual void open(const QUrl &file, QObject &caller, DesktopOpenFailed failed) = 0;
};

// The desktop's own handler, through xdg-open.
class SystemDesktopFiles final : public DesktopFiles {
public:
    void open(const QUrl &file, QObject &caller, DesktopOpenFailed failed) override;
};

} // namespace quorl
