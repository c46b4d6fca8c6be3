#pragma once

#include <filesystem>

class QUrl;

namespace quorl {

// Opens a project file in the application's own plain-text window; the
// panels and pages that list files call it for their "Open".
class DocumentOpener {
public:
    virtual ~DocumentOpener() = default;
    virtual void open(const QUrl &file) = 0;
    // A file a page lists as one of the project's: a link in the project
    // that leads elsewhere, to a file of the person's, is not opened. The
    // path is kept as the listing gave its bytes: a name that is not UTF-8
    // does not survive a QUrl or a QString.
    virtual void openInProject(const std::filesystem::path &file, const std::filesystem::path &project);
    // A log that a service or a setup command may still be writing: shown
    // read-only, from its end, as it grows.
    virtual void openLog(const QUrl &file) { open(file); }
};

} // namespace quorl
