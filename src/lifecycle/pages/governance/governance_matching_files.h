#pragma once

#include "governance/governance_item.h"
#include "governance/governance_matcher.h"
#include "lifecycle/pages/git/git_sheet.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QScrollArea;
class QStackedLayout;
class QLabel;
class QVBoxLayout;

namespace quorl {

class DocumentOpener;
class FileReveal;

// The 760 × 570 sheet of the project files one pattern or principle applies
// to: its saved globs run through the matcher's scan once, when the sheet is
// made, and each file listed with "Open" and "Reveal". It shows
// applicability only and never follows later changes. "Done" and Escape run
// `close`.
class GovernanceMatchingFiles final : public GitSheet {
    Q_OBJECT

public:
    GovernanceMatchingFiles(std::filesystem::path project, GovernanceItem item, GovernanceMatcherSetup matcher,
                            DocumentOpener &documents, std::shared_ptr<FileReveal> reveal,
                            std::function<void()> close, QWidget *parent = nullptr);
    ~GovernanceMatchingFiles() override;

    const std::optional<std::vector<std::string>> &paths() const { return m_paths; }
    const std::optional<std::string> &error() const { return m_error; }
    // The sentences of the globs the matcher could not read, shown in red
    // above the files the other globs match.
    const std::vector<std::string> &problems() const { return m_problems; }
    // The rows built so far: they are made as they scroll into view.
    int shownRows() const { return m_shownRows; }

    // The project folder joined with a listed path, in the application's
    // own document window, or selected in the file manager.
    void open(const std::string &path);
    void reveal(const std::string &path);

private:
    void finishScan(std::optional<GovernanceScan> scanned, std::optional<std::string> error);
    void showList();
    void addRows();

    std::filesystem::path m_project;
    GovernanceItem m_item;
    DocumentOpener &m_documents;
    std::shared_ptr<FileReveal> m_reveal;
    std::optional<std::vector<std::string>> m_paths;
    std::optional<std::string> m_error;
    std::vector<std::string> m_problems;
    QStackedLayout *m_content = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_errorText = nullptr;
    QLabel *m_problemsText = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_rows = nullptr;
    int m_shownRows = 0;
};

} // namespace quorl
