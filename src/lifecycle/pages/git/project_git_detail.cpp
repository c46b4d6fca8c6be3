#include "lifecycle/pages/git/project_git_detail.h"

#include "app/detached_task.h"
#include "conversations/conversation_git.h"
#include "conversations/views/transcript/transcript_view.h"
#include "conversations/views/transcript/transcript_viewport.h"
#include "core/quorl_error.h"
#include "core/text/visible_path.h"
#include "lifecycle/pages/git/git_path_text.h"
#include "lifecycle/pages/git/git_view_parts.h"
#include "platform/desktop/document_opener.h"
#include "platform/desktop/file_reveal.h"
#include "platform/desktop/local_file_url.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/symbols.h"
#include "widgets/style/assistive_names.h"
#include "widgets/text/selectable_text.h"
#include "widgets/text/themed_label.h"
#include "widgets/buttons/button_looks.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace quorl {
namespace {

enum Area { loadingArea, errorArea, textArea, emptyArea };

} // namespace

ProjectGitDetail::ProjectGitDetail(std::filesystem::path repository, ProjectGitChange change, int generation,
                                   GitViewServices services, QWidget *parent)
    : QWidget(parent), m_repository(std::move(repository)), m_change(std::move(change)), m_generation(generation),
      m_services(std::move(services)), m_viewport(new TranscriptViewport(this))
{
    setObjectName(QStringLiteral("gitDetail"));
    m_viewport->followsTail = false;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 20, 20, 20);
    auto *names = new QVBoxLayout;
    names->setSpacing(5);
    // A name with no spaces does not wrap: as a label it took its whole
    // length and ran over the buttons beside it.
    const QString shownPath = QString::fromStdString(m_change.path);
    auto *path = new GitPathText(shownPath, QuorlTheme::ink, QuorlTheme::font(17, QFont::Medium));
    path->setObjectName(QStringLiteral("path"));
    path->setToolTip(visiblePath(shownPath));
    names->addWidget(path);
    m_side = GitViewParts::text(QString(), QuorlTheme::muted, QuorlTheme::font(13));
    m_side->setObjectName(QStringLiteral("side"));
    names->addWidget(m_side);
    header->addLayout(names, 1);
    m_open = inVerdictLook(new QPushButton(QStringLiteral("Open")));
    m_open->setObjectName(QStringLiteral("open"));
    m_open->setIcon(GitViewParts::symbolIcon(QStringLiteral("doc.text"), 13, *this));
    connect(m_open, &QPushButton::clicked, this,
            [this] { m_services.documents.openInProject(file(), m_repository); });
    header->addWidget(m_open);
    auto *more = new QToolButton;
    more->setObjectName(QStringLiteral("more"));
    setAssistiveName(*more, QStringLiteral("More"));
    more->setAutoRaise(true);
    more->setFixedWidth(24);
    more->setIcon(GitViewParts::symbolIcon(QStringLiteral("ellipsis"), 13, *this));
    more->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(more);
    menu->addAction(QStringLiteral("Reveal in the file manager"), this, [this] { reveal(); });
    menu->addAction(QStringLiteral("Copy path"), this, [this] { copyPath(); });
    more->setMenu(menu);
    header->addWidget(more);
    column->addLayout(header);
    column->addWidget(GitViewParts::divider());

    m_area = new QStackedLayout;
    column->addLayout(m_area, 1);
    m_area->insertWidget(loadingArea, GitViewParts::centred(GitViewParts::progress()));
    // A word longer than the box (a name of hundreds of characters) breaks
    // inside itself as the other lines break at spaces.
    m_errorText = new SelectableText(QuorlTheme::ink, QuorlTheme::font(13), Qt::AlignHCenter);
    m_errorText->setObjectName(QStringLiteral("detailError"));
    m_errorText->setContentsMargins(16, 16, 16, 16);
    // Centred, a wrapped text is offered the width and height of its own
    // first guess, one line here: a fixed width, and the height of its lines
    // at that width, show it whole.
    m_errorText->setFixedWidth(GitViewParts::centredTextWidth + 32);
    m_area->insertWidget(errorArea, GitViewParts::centred(m_errorText));
    m_pane = new TranscriptView(*m_viewport, TranscriptLinkActions{}, m_services.clock, true, this);
    m_pane->setObjectName(QStringLiteral("detailPane"));
    m_area->insertWidget(textArea, m_pane);
    m_area->insertWidget(emptyArea,
                         GitViewParts::emptyState(QStringLiteral("No text diff"), QStringLiteral("doc"),
                                                  QStringLiteral("This change may affect file mode, a binary file or a "
                                                                 "submodule.")));
    load();
}

ProjectGitDetail::~ProjectGitDetail() = default;

void ProjectGitDetail::setChange(ProjectGitChange change, int generation)
{
    const bool reload = generation != m_generation;
    m_change = std::move(change);
    m_generation = generation;
    if (reload)
        load();
    else
        redraw();
}

void ProjectGitDetail::reveal()
{
    if (m_services.reveal)
        m_services.reveal->reveal(localFileURL(file()));
}

void ProjectGitDetail::copyPath()
{
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(QString::fromStdString(file().string()));
}

void ProjectGitDetail::load()
{
    m_loading = true;
    m_error.reset();
    redraw();
    auto read = [](QPointer<ProjectGitDetail> self, int generation, ProjectGitChange change,
                   std::filesystem::path repository,
                   std::shared_ptr<const ConversationGitReads> diffs) -> QCoro::Task<void> {
        std::optional<std::string> content;
        std::optional<std::string> error;
        try {
            auto reading = change.content(repository, *diffs);
            content = co_await std::move(reading);
        } catch (...) {
            error = errorDescription(std::current_exception());
        }
        if (self)
            self->finishLoad(generation, std::move(content), std::move(error));
    };
    startDetached(read(QPointer<ProjectGitDetail>(this), m_generation, m_change, m_repository, m_services.diffs));
}

void ProjectGitDetail::finishLoad(int generation, std::optional<std::string> content, std::optional<std::string> error)
{
    // A newer load owns the view; only a failure of the older one still
    // shows, as the person asked for that file too.
    if (generation != m_generation && !error)
        return;
    if (content)
        m_content = std::move(*content);
    m_error = std::move(error);
    m_loading = generation != m_generation && m_loading;
    redraw();
}

void ProjectGitDetail::redraw()
{
    m_side->setText(QString::fromStdString(m_change.label()) + QStringLiteral(" · ")
                    + (m_change.staged ? QStringLiteral("Staged") : QStringLiteral("Working tree")));
    std::error_code missing;
    m_open->setEnabled(std::filesystem::exists(std::filesystem::symlink_status(file(), missing)));
    if (m_loading) {
        m_area->setCurrentIndex(loadingArea);
        return;
    }
    if (m_error) {
        m_errorText->setPlainText(QString::fromStdString(*m_error));
        m_errorText->setFixedHeight(m_errorText->heightForWidth(m_errorText->width()));
        m_area->setCurrentIndex(errorArea);
        return;
    }
    if (m_content.empty()) {
        m_area->setCurrentIndex(emptyArea);
        return;
    }
    GitViewParts::showDocument(*m_pane, m_change.id(), m_change.code == "??" ? "Untracked file" : "Git diff",
                               m_content);
    m_area->setCurrentIndex(textArea);
}

} // namespace quorl
