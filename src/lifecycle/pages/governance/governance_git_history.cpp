#include "lifecycle/pages/governance/governance_git_history.h"

#include "app/detached_task.h"
#include "conversations/conversation_git.h"
#include "core/quorl_error.h"
#include "lifecycle/pages/governance/governance_sheet_parts.h"
#include "lifecycle/pages/git/git_commit_row.h"
#include "lifecycle/pages/git/git_view_parts.h"

#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace quorl {
namespace {

enum HistoryArea { historyLoading, historyList, historyError };

namespace fs = std::filesystem;

struct HistoryLoad {
    std::optional<fs::path> root;
    std::optional<std::vector<WorkspaceGit::Commit>> commits;
    std::optional<std::string> error;
};

// The repository holding the project, then the file's commits in it; the
// path is taken against the repository's top, which a project inside a
// larger repository does not share.
QCoro::Task<HistoryLoad> loadFileHistory(fs::path project, fs::path file)
{
    HistoryLoad load;
    try {
        auto snapshotting = WorkspaceGit::shared().snapshot(project);
        const WorkspaceGit::Snapshot snapshot = co_await std::move(snapshotting);
        if (!snapshot.root) {
            load.error = "This project is not a Git repository.";
            co_return load;
        }
        load.root = snapshot.root;
        const std::string path = ConversationGit::relativePath(file.string(), snapshot.root->string());
        auto reading = WorkspaceGit::shared().history(*snapshot.root, 0, GovernanceGitHistory::limit, path);
        load.commits = co_await std::move(reading);
    } catch (...) {
        load.error = errorDescription(std::current_exception());
        load.commits.reset();
    }
    co_return load;
}

} // namespace

GovernanceGitHistory::GovernanceGitHistory(std::filesystem::path project, GovernanceItem item, Clock &clock,
                                           std::function<void()> close, QWidget *parent)
    : GitSheet(std::move(close), parent), m_item(std::move(item)), m_clock(clock)
{
    setObjectName(QStringLiteral("governanceGitHistory"));
    setFixedSize(780, 600);
    QVBoxLayout *column = GovernanceSheetParts::column(*this, QStringLiteral("File history"), 14);
    QLabel *name = GitViewParts::text(QString::fromStdString(m_item.name), QuorlTheme::muted, QuorlTheme::font(13));
    name->setObjectName(QStringLiteral("name"));
    column->addWidget(name);

    m_content = new QStackedLayout;
    column->addLayout(m_content, 1);
    m_content->insertWidget(historyLoading, GovernanceSheetParts::loading());

    auto *listed = new QWidget;
    auto *listedColumn = new QVBoxLayout(listed);
    listedColumn->setContentsMargins(0, 0, 0, 0);
    listedColumn->setSpacing(14);
    auto *rows = new QWidget;
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(0, 0, 12, 0);
    m_rows->setSpacing(10);
    m_rows->addStretch(1);
    QWidget *scroll = GitViewParts::scrollArea(rows);
    scroll->setObjectName(QStringLiteral("historyList"));
    listedColumn->addWidget(scroll, 1);
    m_noCommits = GitViewParts::text(QStringLiteral("This file has no commits yet."), QuorlTheme::muted,
                                     QuorlTheme::font(13));
    m_noCommits->setObjectName(QStringLiteral("noCommits"));
    m_noCommits->hide();
    listedColumn->addWidget(m_noCommits);
    m_content->insertWidget(historyList, listed);

    m_errorText = GovernanceSheetParts::failure(QStringLiteral("historyError"));
    m_content->insertWidget(historyError, m_errorText);
    m_content->setCurrentIndex(historyLoading);

    auto reading = [](QPointer<GovernanceGitHistory> self, QCoro::Task<HistoryLoad> loading) -> QCoro::Task<void> {
        HistoryLoad load = co_await std::move(loading);
        if (self)
            self->finishLoad(std::move(load.root), std::move(load.commits), std::move(load.error));
    };
    auto loadingHistory = loadFileHistory(std::move(project), m_item.url);
    startDetached(reading(QPointer<GovernanceGitHistory>(this), std::move(loadingHistory)));
}

GovernanceGitHistory::~GovernanceGitHistory() = default;

std::vector<GitCommitRow *> GovernanceGitHistory::rows() const
{
    std::vector<GitCommitRow *> listed;
    for (int index = 0; index < m_rows->count(); ++index)
        if (auto *row = qobject_cast<GitCommitRow *>(m_rows->itemAt(index)->widget()))
            listed.push_back(row);
    return listed;
}

void GovernanceGitHistory::finishLoad(std::optional<std::filesystem::path> root,
                                      std::optional<std::vector<WorkspaceGit::Commit>> commits,
                                      std::optional<std::string> error)
{
    m_root = std::move(root);
    m_commits = std::move(commits);
    m_error = std::move(error);
    if (m_error) {
        m_errorText->setText(QString::fromStdString(*m_error));
        m_content->setCurrentIndex(historyError);
        return;
    }
    const WorkspaceGitModel::Operations git = WorkspaceGitModel::Operations::runner();
    for (const WorkspaceGit::Commit &commit : *m_commits)
        m_rows->insertWidget(m_rows->count() - 1, new GitCommitRow(*m_root, commit, git, m_clock));
    m_noCommits->setVisible(m_commits->empty());
    m_content->setCurrentIndex(historyList);
}

} // namespace quorl
