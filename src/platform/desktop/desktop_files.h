#pragma once

class QUrl;

namespace quorl {

// What the desktop does with a local file: open it with the application it
// names for the file's type. Tests replace it, so no test hands a file to a
// real application. Showing a file in the file manager is FileReveal's.
class DesktopFiles {
public:
    virtual ~DesktopFiles() = default;
    // False when the desktop has no application that opens the file.
    virtual bool open(const QUrl &file) = 0;
};

// The desktop's own handler, through xdg-open.
class SystemDesktopFiles final : public DesktopFiles {
public:
    bool open(const QUrl &file) override;
};

} // namespace quorl
