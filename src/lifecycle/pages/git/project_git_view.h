#pragma once

#include "core/notification_hub.h"
#include "core/time/clock.h"
#include "lifecycle/pages/git/git_view_services.h"
#include "widgets/layout/queued_call.h"
#include "workspace/workspace_git_model.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

class QDialog;
class QLabel;
class QPushButton;
class QStackedLayout;
class QHBoxLayout;
class QVBoxLayout;

namespace quorl {

class GitChangeSheet;
class GitChangesColumn;
class GitCommitConfirmation;
class GitCommitRow;
class LazyColumn;
class ShownRefreshLoop;

// The Git page of one project folder: the branch and its changes, the
// history, the commit of chosen files after a confirmed review and the
// diff of one changed file. Everything comes from its own model, made with
// the page and gone with it. While on screen it refreshes at once, then 3 s
// after each refresh ends, and on every save of the governance files.
class ProjectGitView final : public QWidget {
    Q_OBJECT

public:
    static constexpr Duration refreshPeriod = std::chrono::seconds(3);
    static const char *const reviewRequest;

    ProjectGitView(std::filesystem::path project, GitViewServices services,
                   WorkspaceGitModel::Operations operations = WorkspaceGitModel::Operations::runner(),
                   QWidget *parent = nullptr);
    ~ProjectGitView() override;

    WorkspaceGitModel &model() const { return *m_model; }
    // The sheets while they are shown.
    GitCommitConfirmation *confirmation() const;
    GitChangeSheet *changeSheet() const;
    GitChangesColumn *changes() const { return m_changes; }
    // The commit rows made, in the history's order: only those in or near
    // the visible part of the history and the expanded ones.
    std::vector<GitCommitRow *> rows() const;
    void openChange(const WorkspaceGit::Change &change);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    static QCoro::Task<void> refreshing(std::shared_ptr<WorkspaceGitModel> model, std::function<bool()> ended);
    void redraw();
    void redrawToolbar();
    void redrawHistory();
    void followReview();
    QWidget *makeHistoryColumn();
    QWidget *makeHistoryRow(const std::filesystem::path &root, const std::vector<WorkspaceGit::Commit> &history,
                            int row);

    std::filesystem::path m_project;
    GitViewServices m_services;
    std::shared_ptr<WorkspaceGitModel> m_model;

    QHBoxLayout *m_toolbarLine = nullptr;
    QWidget *m_toolbar = nullptr;
    QWidget *m_errorLine = nullptr;
    QLabel *m_errorText = nullptr;
    QLabel *m_notice = nullptr;
    QStackedLayout *m_body = nullptr;
    QPushButton *m_initialize = nullptr;
    GitChangesColumn *m_changes = nullptr;
    LazyColumn *m_historyList = nullptr;
    // What the history column was last drawn from.
    std::shared_ptr<const std::vector<WorkspaceGit::Commit>> m_shownHistory;
    std::filesystem::path m_shownRoot;
    bool m_shownMore = false;
    bool m_shownBusy = false;

    QPointer<GitCommitConfirmation> m_confirmation;
    QPointer<QDialog> m_changeSheet;

    bool m_onScreen = false;
    // Models announce a change before they make it.
    QueuedCall m_redrawSoon{*this, [this] { redraw(); }};
    QTimer m_redrawHistorySoon;
    std::unique_ptr<ShownRefreshLoop> m_refreshLoop;
    NotificationHub::Subscription m_governanceSaved;
};

} // namespace quorl
