#pragma once

#include "platform/desktop/document_opener.h"
#include "platform/desktop/file_reveal.h"

#include <QUrl>

#include <vector>

namespace quorl::testing {

// A document window that only notes which files it was asked to open.
class RecordingDocuments final : public DocumentOpener {
public:
    void open(const QUrl &file) override { opened.push_back(file); }
    void openInProject(const std::filesystem::path &file, const std::filesystem::path &project) override
    {
        openedInProject.push_back(file);
        DocumentOpener::openInProject(file, project);
    }
    std::vector<QUrl> opened;
    // The paths asked for as a project's, as their bytes came.
    std::vector<std::filesystem::path> openedInProject;
};

// A file manager that only notes which files it was asked to show.
class RecordingReveal final : public FileReveal {
public:
    void reveal(const QUrl &file) override { revealed.push_back(file); }
    std::vector<QUrl> revealed;
};

} // namespace quorl::testing
