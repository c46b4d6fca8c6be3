#include "lifecycle/pages/releases/release_popout_window.h"

#include "app/model/app_model.h"
#include "app/model/app_services.h"
#include "app/project_window_target.h"
#include "conversations/views/transcript/after_change.h"
#include "lifecycle/engine/releases/releases_board_model.h"
#include "lifecycle/pages/releases/release_action.h"
#include "lifecycle/pages/releases/release_window.h"
#include "lifecycle/views/work/work_window_line.h"
#include "widgets/layout/layout_emptying.h"

#include <QVBoxLayout>

namespace quorl {

ReleasePopoutWindow::ReleasePopoutWindow(AppModel &session, WorkPopoutTarget target, Hooks hooks, QWidget *parent)
    : QWidget(parent), m_session(&session), m_target(std::move(target)), m_hooks(std::move(hooks)),
      m_board(std::make_unique<ReleasesBoardModel>(session.services().clock, session.services().hub))
{
    setObjectName(QStringLiteral("releasePopoutWindow"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    connect(&m_board->loading(), &LifecycleLoading::published, this, [this] { evaluate(); });
    refreshAfterChanges(session, *this, [this] {
        if (isVisible() && sameProject())
            m_board->shown(m_session->record(), m_session->project());
        evaluate();
    });
    evaluate();
}

ReleasePopoutWindow::~ReleasePopoutWindow()
{
    m_board->hidden();
}

ReleaseWindow *ReleasePopoutWindow::release() const
{
    return m_release;
}

bool ReleasePopoutWindow::sameProject() const
{
    // Both sides in the standard form the project's windows are keyed by.
    return m_session && m_session->project()
           && standardProjectPath(*m_session->project()) == standardProjectPath(m_target.project);
}

void ReleasePopoutWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The board reads the record only for the project the window names.
    if (sameProject())
        m_board->shown(m_session->record(), m_session->project());
    else
        m_board->hidden();
}

void ReleasePopoutWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_board->hidden();
}

void ReleasePopoutWindow::evaluate()
{
    if (!m_session)
        return;
    if (!sameProject())
        return showBody(Body::notOpen, QStringLiteral("Its project is not open."));
    if (!m_session->record())
        return showBody(Body::recordIssue, m_session->recordIssue() ? QString::fromStdString(*m_session->recordIssue())
                                                                : recordNotOpenSentence());
    if (m_board->issue())
        return showBody(Body::boardIssue, QString::fromStdString(*m_board->issue()));
    if (!m_board->snapshot())
        return showBody(Body::loading, QString());
    const std::int64_t snapshots = m_board->loading().valueChanges();
    if (m_body == Body::release && m_release) {
        // Redrawn once per new snapshot, not for every change of the session
        // nor for a reload that found the releases as they were.
        if (m_shownSnapshot != snapshots)
            m_release->setSnapshot(*m_board->snapshot());
        m_shownSnapshot = snapshots;
        return;
    }
    m_shownSnapshot = snapshots;
    emptyLayout(*m_column);
    m_body = Body::release;
    m_shownText.reset();
    ReleaseWindow::Hooks hooks;
    hooks.close = [self = QPointer<ReleasePopoutWindow>(this)] {
        if (self)
            self->window()->close();
    };
    hooks.sectionChanged = [this](ReleaseSection section) { m_section = section; };
    hooks.trail = m_hooks.trail;
    hooks.conversations = m_hooks.conversations;
    m_release = new ReleaseWindow(*m_session, m_session->record(), *m_board->snapshot(),
                                  m_target.release.value_or(QUuid()), m_section, true, std::move(hooks));
    m_column->addWidget(m_release);
}

void ReleasePopoutWindow::showBody(Body body, const QString &text)
{
    if (m_body == body && m_shownText == text.toStdString())
        return;
    m_body = body;
    m_shownText = text.toStdString();
    m_release = nullptr;
    showWorkWindowLine(*m_column, body == Body::loading, text);
}

} // namespace quorl
