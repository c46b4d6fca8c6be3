#pragma once

class QUrl;

namespace quorl {

// What the desktop does with a local file: open it with the application it
// names for the file's type, or show it in the file manager. Tests replace
// it, so no test hands a file to a real application.
class DesktopFiles {
public:
    virtual ~DesktopFiles() = default;
    // False when the desktop has no application that opens the file.
    virtual bool open(const QUrl &file) = 0;
    // False when no file manager shows it.
    virtual bool reveal(const QUrl &file) = 0;
};

// The desktop's own handlers: xdg-open for opening, and the file manager's
// FileManager1 service for revealing, else its folder opened.
class SystemDesktopFiles final : public DesktopFiles {
public:
    bool open(const QUrl &file) override;
    bool reveal(const QUrl &file) override;
};

} // namespace quorl
