#include "lifecycle/pages/git/project_git_view.h"

#include "app/detached_task.h"
#include "core/files/project_file.h"
#include "core/text/visible_path.h"
#include "governance/governance_notifications.h"
#include "lifecycle/pages/git/git_change_sheet.h"
#include "lifecycle/pages/git/git_changes_column.h"
#include "lifecycle/pages/git/git_commit_confirmation.h"
#include "lifecycle/pages/git/git_commit_row.h"
#include "lifecycle/pages/git/git_sheet.h"
#include "lifecycle/pages/git/git_view_parts.h"
#include "lifecycle/views/lifecycle_blocks.h"
#include "lifecycle/views/project_manager_command.h"
#include "widgets/layout/layout_emptying.h"
#include "widgets/layout/lazy_column.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/symbol_view.h"
#include "workspace_kit/page_bar.h"
#include "workspace_kit/shown_refresh_loop.h"
#include "widgets/buttons/button_looks.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace quorl {
namespace {

enum Body { loadingBody, noRepositoryBody, repositoryBody, folderGoneBody };

} // namespace

const char *const ProjectGitView::reviewRequest =
    "Review Git: is main clean, is anything on main outside a story, and are stale branches and worktrees cleared?";

ProjectGitView::ProjectGitView(std::filesystem::path project, GitViewServices services,
                               WorkspaceGitModel::Operations operations, QWidget *parent)
    : QWidget(parent), m_project(std::move(project)), m_services(std::move(services)),
      m_model(WorkspaceGitModel::create(m_project, m_services.hub, std::move(operations))),
      m_refreshLoop(std::make_unique<ShownRefreshLoop>(
          m_services.clock, refreshPeriod,
          [model = m_model](std::function<bool()> ended) { return refreshing(model, std::move(ended)); }))
{
    setObjectName(QStringLiteral("gitPage"));
    setFont(QuorlTheme::font(16));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *toolbar = new LifecycleToolbar(this);
    m_toolbar = toolbar;
    m_toolbarLine = &toolbar->row();
    column->addWidget(m_toolbar);

    m_errorLine = new QWidget(this);
    m_errorLine->setObjectName(QStringLiteral("errorLine"));
    auto *errorRow = new QHBoxLayout(m_errorLine);
    errorRow->setContentsMargins(12, 12, 12, 12);
    m_errorText = GitViewParts::text(QString(), GitViewParts::redText, QuorlTheme::font(13));
    m_errorText->setObjectName(QStringLiteral("error"));
    m_errorText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    errorRow->addWidget(m_errorText, 1);
    auto *dismiss = inVerdictLook(new QPushButton(QStringLiteral("Dismiss")));
    dismiss->setObjectName(QStringLiteral("dismiss"));
    connect(dismiss, &QPushButton::clicked, this, [this] { m_model->setError(std::nullopt); });
    errorRow->addWidget(dismiss, 0, Qt::AlignTop);
    column->addWidget(m_errorLine);

    m_notice = GitViewParts::text(QString(), GitViewParts::greenText, QuorlTheme::font(13));
    m_notice->setObjectName(QStringLiteral("notice"));
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setContentsMargins(8, 8, 8, 8);
    column->addWidget(m_notice);

    m_body = new QStackedLayout;
    column->addLayout(m_body, 1);
    m_body->insertWidget(loadingBody, GitViewParts::centred(GitViewParts::progress()));

    auto *noRepository = new QWidget;
    noRepository->setObjectName(QStringLiteral("noRepository"));
    auto *noRepositoryColumn = new QVBoxLayout(noRepository);
    noRepositoryColumn->addStretch(1);
    noRepositoryColumn->addWidget(GitViewParts::emptyState(QStringLiteral("No Git repository"),
                                                           QStringLiteral("folder.badge.questionmark"),
                                                           QStringLiteral("Initialise Git to track and commit this "
                                                                          "project's files.")));
    m_initialize = inVerdictLook(new QPushButton(QStringLiteral("Initialize repository")), VerdictButtonStyle::Style::primary);
    m_initialize->setObjectName(QStringLiteral("initialize"));
    connect(m_initialize, &QPushButton::clicked, this, [this] { startDetached(m_model->initialize()); });
    noRepositoryColumn->addWidget(m_initialize, 0, Qt::AlignHCenter);
    noRepositoryColumn->addStretch(1);
    m_body->insertWidget(noRepositoryBody, noRepository);

    auto *split = new QSplitter(Qt::Horizontal);
    split->setObjectName(QStringLiteral("gitSplit"));
    split->setChildrenCollapsible(false);
    m_changes = new GitChangesColumn(m_model, [this](WorkspaceGit::Change change) { openChange(change); });
    split->addWidget(m_changes);
    split->addWidget(makeHistoryColumn());
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({490, 600});
    m_body->insertWidget(repositoryBody, split);
    // Nothing here needs the folder: it says where the folder was.
    QWidget *gone = GitViewParts::emptyState(QStringLiteral("Project folder gone"), QStringLiteral("folder.badge.questionmark"),
                                             QString::fromStdString(projectFolderGone(m_project)));
    gone->setObjectName(QStringLiteral("folderGone"));
    m_body->insertWidget(folderGoneBody, gone);

    auto *review = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    connect(review, &QShortcut::activated, this, [this] {
        if (m_body->currentIndex() == repositoryBody)
            m_changes->startReview();
    });

    connect(m_model.get(), &WorkspaceGitModel::changed, this, [this] { m_redrawSoon.request(); });
    m_redrawHistorySoon.setSingleShot(true);
    m_redrawHistorySoon.setInterval(0);
    connect(&m_redrawHistorySoon, &QTimer::timeout, this, [this] {
        if (m_model->snapshot() && m_model->snapshot()->root)
            redrawHistory();
    });
    redraw();
}

// A commit still running keeps the model and finishes; its sheet goes with
// the page.
ProjectGitView::~ProjectGitView() = default;

QWidget *ProjectGitView::makeHistoryColumn()
{
    auto *history = new QWidget;
    history->setObjectName(QStringLiteral("history"));
    history->setMinimumWidth(320);
    auto *column = new QVBoxLayout(history);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QLabel *title = GitViewParts::text(QStringLiteral("History"), QuorlTheme::ink, QuorlTheme::font(20, QFont::DemiBold));
    title->setContentsMargins(20, 20, 20, 20);
    column->addWidget(title);
    column->addWidget(GitViewParts::divider());
    m_historyList = new LazyColumn(QMargins(14, 14, 14, 14));
    m_historyList->setObjectName(QStringLiteral("historyList"));
    column->addWidget(m_historyList, 1);
    return history;
}

QWidget *ProjectGitView::makeHistoryRow(const std::filesystem::path &root,
                                        const std::vector<WorkspaceGit::Commit> &history, int row)
{
    if (history.empty() && row == 0) {
        QLabel *none = GitViewParts::text(QStringLiteral("No commits yet"), QuorlTheme::muted, QuorlTheme::font(13));
        none->setObjectName(QStringLiteral("noCommits"));
        none->setContentsMargins(20, 20, 20, 20);
        return none;
    }
    if (std::size_t(row) < history.size())
        return new GitCommitRow(root, history[std::size_t(row)], m_model->operations(), m_services.clock);
    auto *more = inVerdictLook(new QPushButton(QStringLiteral("Load more")));
    more->setObjectName(QStringLiteral("loadMore"));
    more->setEnabled(!m_model->busy());
    connect(more, &QPushButton::clicked, this, [this] { startDetached(m_model->loadMore()); });
    return more;
}

GitCommitConfirmation *ProjectGitView::confirmation() const
{
    return m_confirmation;
}

GitChangeSheet *ProjectGitView::changeSheet() const
{
    return m_changeSheet ? m_changeSheet->findChild<GitChangeSheet *>() : nullptr;
}

std::vector<GitCommitRow *> ProjectGitView::rows() const
{
    std::vector<GitCommitRow *> listed;
    for (QWidget *made : m_historyList->madeInOrder())
        if (auto *row = qobject_cast<GitCommitRow *>(made))
            listed.push_back(row);
    return listed;
}

void ProjectGitView::openChange(const WorkspaceGit::Change &change)
{
    const std::shared_ptr<const WorkspaceGit::Snapshot> &snapshot = m_model->snapshot();
    if (!snapshot || !snapshot->root)
        return;
    if (m_changeSheet)
        m_changeSheet->reject();
    const std::filesystem::path root = *snapshot->root;
    QDialog *sheet = sheetDialog(this, QStringLiteral("changeSheet"), [&](std::function<void()> close) {
        return new GitChangeSheet(root, change, m_services, std::move(close));
    });
    m_changeSheet = sheet;
    sheet->open();
}

void ProjectGitView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_onScreen)
        return;
    m_onScreen = true;
    m_governanceSaved = m_services.hub.subscribe(governanceSavedNotification, [this](QObject *) {
        startDetached(m_model->refresh());
    });
    m_refreshLoop->start();
}

void ProjectGitView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_onScreen = false;
    m_refreshLoop->stop();
    m_governanceSaved.cancel();
}

QCoro::Task<void> ProjectGitView::refreshing(std::shared_ptr<WorkspaceGitModel> model, std::function<bool()> ended)
{
    // The model is held here, so a page closed meanwhile leaves the refresh
    // something to finish on.
    auto refreshed = model->refresh(std::move(ended));
    co_await std::move(refreshed);
}

void ProjectGitView::redraw()
{
    redrawToolbar();
    const std::optional<std::string> &error = m_model->error();
    m_errorLine->setVisible(error.has_value());
    m_errorText->setText(error ? QString::fromStdString(*error) : QString());
    const std::optional<std::string> &notice = m_model->notice();
    m_notice->setVisible(notice.has_value());
    m_notice->setText(notice ? QString::fromStdString(*notice) : QString());

    const std::shared_ptr<const WorkspaceGit::Snapshot> &snapshot = m_model->snapshot();
    if (!snapshot) {
        m_body->setCurrentIndex(loadingBody);
    } else if (snapshot->folderGone) {
        m_body->setCurrentIndex(folderGoneBody);
    } else if (!snapshot->root) {
        m_body->setCurrentIndex(noRepositoryBody);
        m_initialize->setEnabled(!m_model->busy());
    } else {
        m_body->setCurrentIndex(repositoryBody);
        m_changes->redraw();
        // The history's rows are made on a later turn than the changes'
        // rows and their first painting, so the two are not one long step.
        m_redrawHistorySoon.start();
    }
    followReview();
}

void ProjectGitView::redrawToolbar()
{
    emptyLayoutLater(*m_toolbarLine);
    const std::shared_ptr<const WorkspaceGit::Snapshot> &snapshot = m_model->snapshot();
    auto *branch = new QWidget;
    branch->setObjectName(QStringLiteral("branch"));
    auto *branchRow = new QHBoxLayout(branch);
    branchRow->setContentsMargins(0, 0, 0, 0);
    branchRow->setSpacing(5);
    branchRow->addWidget(new SymbolView(QStringLiteral("arrow.triangle.branch"), 12, LifecycleStyle::foreground));
    // Git lets a branch's name hold characters that turn the text around
    // them: they show as a path's do, so that the name reads as it is.
    QLabel *branchName
        = GitViewParts::text(snapshot ? visiblePath(QString::fromStdString(snapshot->branch)) : QStringLiteral("Git"),
            LifecycleStyle::foreground, QuorlTheme::font(12, QFont::Medium));
    branchName->setObjectName(QStringLiteral("branchName"));
    branchName->setWordWrap(false);
    branchRow->addWidget(branchName);
    m_toolbarLine->addWidget(branch);
    if (snapshot && snapshot->ahead && *snapshot->ahead > 0) {
        QWidget *ahead = PageBar::note(QString(), QString::number(*snapshot->ahead) + QStringLiteral(" commits on this branch"),
                                       QString());
        ahead->setObjectName(QStringLiteral("ahead"));
        m_toolbarLine->addWidget(ahead);
    }
    m_toolbarLine->addStretch(1);
    // A folder without a repository has no working tree to call clean.
    if (snapshot && snapshot->root) {
        const QString summary = snapshot->changes.empty()
                                    ? QStringLiteral("Working tree clean")
                                    : QString::number(snapshot->changes.size()) + QStringLiteral(" uncommitted files");
        QWidget *summaryNote = PageBar::note(QString(), summary, QString());
        summaryNote->setObjectName(QStringLiteral("summary"));
        m_toolbarLine->addWidget(summaryNote);
    }
    std::weak_ptr<WorkspaceGitModel> weak = m_model;
    QWidget *refresh = PageBar::icon(QStringLiteral("arrow.clockwise"), QStringLiteral("Refresh Git"), std::nullopt, [weak] {
        if (auto model = weak.lock())
            startDetached(model->refresh());
    });
    refresh->setObjectName(QStringLiteral("refresh"));
    refresh->setEnabled(!m_model->refreshing() && !m_model->busy());
    m_toolbarLine->addWidget(refresh);
    auto *review = new ProjectManagerCommand(QStringLiteral("Review"), QString::fromUtf8(reviewRequest), false);
    review->setObjectName(QStringLiteral("review"));
    m_toolbarLine->addWidget(review);
}

void ProjectGitView::redrawHistory()
{
    const std::filesystem::path root = *m_model->snapshot()->root;
    // The model keeps an unchanged history as the same object.
    const std::shared_ptr<const std::vector<WorkspaceGit::Commit>> &history = m_model->sharedHistory();
    if (m_shownHistory == history && root == m_shownRoot && m_model->more() == m_shownMore
        && m_model->busy() == m_shownBusy)
        return;
    m_shownHistory = history;
    m_shownRoot = root;
    m_shownMore = m_model->more();
    m_shownBusy = m_model->busy();
    // "No commits yet" stands in the first row of an empty history, and
    // "Load more" follows the commits while there are more.
    const int commits = std::max<int>(1, int(history->size()));
    const auto count = std::size_t(commits + (m_shownMore ? 1 : 0));
    LazyColumn::Rows rows;
    rows.extents = LazyExtents(std::vector<int>(count, 60), std::vector<int>(count, 12));
    // A row keeps its state while its commit stays in the list of the
    // same repository.
    rows.key = [history, root, busy = m_shownBusy](int row) {
        if (std::size_t(row) >= history->size())
            return history->empty() && row == 0 ? std::string("none") : std::string(busy ? "more+" : "more-");
        const WorkspaceGit::Commit &commit = (*history)[std::size_t(row)];
        return root.string() + "\n" + commit.id + "\n" + commit.author + "\n" + commit.date + "\n" + commit.refs
               + "\n" + commit.parents + "\n" + commit.subject + "\n" + commit.body;
    };
    rows.make = [this, history, root](int row) { return makeHistoryRow(root, *history, row); };
    rows.natural = [history](int row) { return !history->empty() && std::size_t(row) >= history->size(); };
    rows.holdsState = [](QWidget *made) {
        auto *row = qobject_cast<GitCommitRow *>(made);
        return row && row->expanded();
    };
    m_historyList->setRows(std::move(rows));
}

void ProjectGitView::followReview()
{
    const std::optional<WorkspaceGit::Review> &review = m_model->review();
    if (m_confirmation && (!review || review->id != m_confirmation->review().id)) {
        m_confirmation->done(QDialog::Accepted);
        m_confirmation->deleteLater();
        m_confirmation = nullptr;
    }
    if (review && !m_confirmation) {
        m_confirmation = new GitCommitConfirmation(m_model, *review, GitCommitConfirmation::pageNote, this);
        m_confirmation->open();
    }
}

void ProjectGitView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QuorlTheme::canvas.in(palette()));
}

} // namespace quorl
