#pragma once

#include "governance/governance_item.h"
#include "lifecycle/pages/git/git_sheet.h"
#include "workspace/workspace_git_model.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QStackedLayout;
class QVBoxLayout;

namespace quorl {

class Clock;
class GitCommitRow;

// The 780 × 600 sheet of the commits that touched one pattern or principle
// file, newest first and across renames, each an expandable commit row of
// the Git page. Loaded once when made; "Done" and Escape run `close`.
class GovernanceGitHistory final : public GitSheet {
    Q_OBJECT

public:
    static constexpr std::int64_t limit = 500;

    GovernanceGitHistory(std::filesystem::path project, GovernanceItem item, Clock &clock,
                         std::function<void()> close, QWidget *parent = nullptr);
    ~GovernanceGitHistory() override;

    const std::optional<std::filesystem::path> &root() const { return m_root; }
    const std::optional<std::vector<WorkspaceGit::Commit>> &commits() const { return m_commits; }
    const std::optional<std::string> &error() const { return m_error; }
    std::vector<GitCommitRow *> rows() const;

private:
    void finishLoad(std::optional<std::filesystem::path> root, std::optional<std::vector<WorkspaceGit::Commit>> commits,
                    std::optional<std::string> error);

    GovernanceItem m_item;
    Clock &m_clock;
    std::optional<std::filesystem::path> m_root;
    std::optional<std::vector<WorkspaceGit::Commit>> m_commits;
    std::optional<std::string> m_error;
    QStackedLayout *m_content = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QLabel *m_noCommits = nullptr;
    QLabel *m_errorText = nullptr;
};

} // namespace quorl
