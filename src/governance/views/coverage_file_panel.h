#pragma once

#include "governance/coverage/coverage_scan.h"
#include "governance/governance_item.h"

#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QDialog;

namespace quorl {

class DocumentOpener;
class FileReveal;
class ThemedLabel;

// The side panel of one selected file: its name, path, status, lines and
// size, Open and Reveal, and the patterns and principles that govern it.
// A governing item still among the project's items offers the sheet of
// every file it applies to. Identifiers resolve afresh on every redraw.
class CoverageFilePanel final : public QWidget {
    Q_OBJECT
public:
    static constexpr double panelWidth = 422.4;
    // Builds the matching-files sheet of one item of the project.
    using MatchingSheet =
        std::function<QDialog *(const std::filesystem::path &project, const GovernanceItem &item, QWidget *parent)>;

    struct Services {
        DocumentOpener &documents;
        std::shared_ptr<FileReveal> reveal;
        // None offers no sheet, and so no button for it.
        MatchingSheet matchingSheet;
    };

    CoverageFilePanel(std::filesystem::path project, CoverageFile file, std::vector<GovernanceItem> items,
                      std::function<void()> close, Services services, QWidget *parent = nullptr);

    const CoverageFile &file() const { return m_file; }
    const std::optional<GovernanceItem> &matching() const { return m_matching; }

    // The last path component, or the path itself when it has none.
    static QString displayName(const std::string &path);
    // The first item whose file path equals the identifier exactly.
    static const GovernanceItem *resolve(const std::vector<GovernanceItem> &items, const std::string &identifier);
    // The item's name, else the identifier's file name without extension.
    static QString entryName(const std::vector<GovernanceItem> &items, const std::string &identifier);
    // The file below the project with every link resolved; none when it
    // leads outside the project or is gone.
    static std::optional<std::filesystem::path> insideProject(const std::filesystem::path &project,
                                                              const std::string &path);

    void openFile();
    void revealFile();
    void showMatching(const GovernanceItem &item);

private:
    QWidget *governingList(const QString &title, const std::vector<std::string> &ids, GovernanceKind kind);

    std::filesystem::path m_project;
    CoverageFile m_file;
    std::vector<GovernanceItem> m_items;
    std::function<void()> m_close;
    Services m_services;
    std::optional<GovernanceItem> m_matching;
    ThemedLabel *m_problem;
};

} // namespace quorl
