#include "lifecycle/pages/git/git_commit_confirmation.h"

#include "app/detached_task.h"
#include "lifecycle/pages/git/git_path_list.h"
#include "lifecycle/pages/git/git_view_parts.h"
#include "widgets/buttons/button_looks.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorl {

const char *const GitCommitConfirmation::windowNote =
    "This commits each selected file’s complete working copy. Other staged files remain untouched.";
const char *const GitCommitConfirmation::pageNote =
    "This commits the complete working copy of each selected file. Other staged files remain untouched.";

GitCommitConfirmation::GitCommitConfirmation(std::shared_ptr<WorkspaceGitModel> model, WorkspaceGit::Review review,
                                             const char *note, QWidget *parent)
    : QDialog(parent), m_model(std::move(model)), m_review(std::move(review)),
      m_cancel(inVerdictLook(new QPushButton(QStringLiteral("Cancel")))),
      m_commit(inVerdictLook(new QPushButton(QStringLiteral("Commit")), VerdictButtonStyle::Style::primary))
{
    setObjectName(QStringLiteral("commitConfirmation"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(600, 380);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QuorlTheme::canvas.in(colours));
    setPalette(colours);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(GitViewParts::text(QStringLiteral("Commit selected files"), QuorlTheme::ink,
                                         QuorlTheme::font(24, QFont::DemiBold)));
    QLabel *message = GitViewParts::text(QString::fromStdString(m_review.message), QuorlTheme::ink, QuorlTheme::font(13));
    message->setObjectName(QStringLiteral("message"));
    message->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(message);
    column->addWidget(GitViewParts::text(QString::fromUtf8(note), QuorlTheme::muted, QuorlTheme::font(13)));

    auto *paths = new GitPathList(m_review.paths, QuorlTheme::ink, QuorlTheme::font(13, QFont::Normal, true));
    paths->setObjectName(QStringLiteral("paths"));
    column->addWidget(paths, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
    buttons->addWidget(m_cancel);
    m_commit->setObjectName(QStringLiteral("commit"));
    m_commit->setDefault(true);
    connect(m_commit, &QPushButton::clicked, this, [this] { commit(); });
    buttons->addWidget(m_commit);
    column->addLayout(buttons);

    connect(m_model.get(), &WorkspaceGitModel::changed, this, [this] { redraw(); });
    redraw();
}

GitCommitConfirmation::~GitCommitConfirmation() = default;

void GitCommitConfirmation::commit()
{
    if (m_model->busy())
        return;
    startDetached(m_model->commit(m_review));
}

void GitCommitConfirmation::reject()
{
    // Escape, Cancel and the window's close all come here; none of them
    // may leave a commit that is still running out of sight.
    if (m_model->busy())
        return;
    m_model->setReview(std::nullopt);
    QDialog::reject();
}

void GitCommitConfirmation::closeEvent(QCloseEvent *event)
{
    if (m_model->busy()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void GitCommitConfirmation::redraw()
{
    const bool busy = m_model->busy();
    m_cancel->setEnabled(!busy);
    m_commit->setEnabled(!busy);
    m_commit->setText(busy ? QStringLiteral("Committing…") : QStringLiteral("Commit"));
}

} // namespace quorl
