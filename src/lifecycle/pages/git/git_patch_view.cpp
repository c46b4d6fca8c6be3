#include "lifecycle/pages/git/git_patch_view.h"

#include "app/detached_task.h"
#include "conversations/transcript/claude_transcript.h"
#include "conversations/views/transcript/transcript_view.h"
#include "conversations/views/transcript/transcript_viewport.h"
#include "core/quorl_error.h"
#include "core/text/visible_path.h"
#include "lifecycle/pages/git/git_view_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace quorl {
namespace {

enum PatchArea { patchLoadingArea, patchErrorArea, patchShownArea };

} // namespace

GitPatchView::GitPatchView(std::filesystem::path root, GitPatchTarget target, const WorkspaceGitModel::Operations &git,
                           Clock &clock, std::function<void()> close, QWidget *parent)
    : GitSheet(std::move(close), parent), m_target(std::move(target)), m_viewport(new TranscriptViewport(this))
{
    setObjectName(QStringLiteral("gitPatchView"));
    m_viewport->followsTail = false;
    auto *column = new QVBoxLayout(this);
    auto *header = new QHBoxLayout;
    QLabel *path =
        GitViewParts::text(visiblePath(QString::fromStdString(m_target.path)), QuorlTheme::ink, QuorlTheme::font(13));
    path->setObjectName(QStringLiteral("path"));
    path->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    header->addWidget(path, 1);
    header->addWidget(GitViewParts::doneButton([this] { dismiss(); }));
    column->addLayout(header);

    m_area = new QStackedLayout;
    column->addLayout(m_area, 1);
    m_area->insertWidget(patchLoadingArea, GitViewParts::centred(GitViewParts::progress()));
    m_errorText = GitViewParts::text(QString(), GitViewParts::redText, QuorlTheme::font(13));
    m_errorText->setObjectName(QStringLiteral("patchError"));
    m_errorText->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_errorText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_area->insertWidget(patchErrorArea, m_errorText);
    m_pane = new TranscriptView(*m_viewport, TranscriptLinkActions{}, clock, true, this);
    m_pane->setObjectName(QStringLiteral("patchPane"));
    m_area->insertWidget(patchShownArea, m_pane);

    auto read = [](QPointer<GitPatchView> self,
                   QCoro::Task<std::string> reading) -> QCoro::Task<void> {
        std::optional<std::string> content;
        std::optional<std::string> error;
        try {
            content = co_await std::move(reading);
        } catch (...) {
            error = errorDescription(std::current_exception());
        }
        if (self)
            self->finishLoad(std::move(content), std::move(error));
    };
    startDetached(read(QPointer<GitPatchView>(this), git.diff(std::move(root), m_target.commit, m_target.path)));
}

GitPatchView::~GitPatchView() = default;

void GitPatchView::finishLoad(std::optional<std::string> content, std::optional<std::string> error)
{
    m_content = std::move(content);
    m_error = std::move(error);
    if (m_error) {
        m_errorText->setText(QString::fromStdString(*m_error));
        m_area->setCurrentIndex(patchErrorArea);
        return;
    }
    GitViewParts::showDocument(*m_pane, m_target.id(), std::string(),
                               ClaudeTranscript::fenced(m_content->empty() ? std::string("No text diff") : *m_content,
                                                        "diff"));
    m_area->setCurrentIndex(patchShownArea);
}

} // namespace quorl
