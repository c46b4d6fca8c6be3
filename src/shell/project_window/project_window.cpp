#include "shell/project_window/project_window.h"

#include "app/agents/agent_client.h"
#include "app/conversations/conversation_runtime.h"
#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "platform/views/focused_values.h"
#include "platform/views/window_fit.h"
#include "registry/windows/install_review_host.h"
#include "shell/project_window/project_sheet_host.h"
#include "shell/project_window/workspace_view.h"
#include "window_kit/project_scoped.h"
#include "window_kit/project_window_registry.h"

#include <QCloseEvent>
#include <QDialog>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorl {

namespace {

QVBoxLayout *bareLayout(QWidget *host)
{
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

ProjectWindowContent::ProjectWindowContent(AppModel &session, const HostedViewContext &context, QWidget *parent)
    : QWidget(parent), m_session(&session)
{
    m_view = makeWorkspaceView(session, context, nullptr);
    bareLayout(this)->addWidget(scrolledWhereItDoesNotFit(m_view, this));
    if (auto *workspace = qobject_cast<WorkspaceView *>(m_view))
        new ProjectSheetHost(session, workspace->lifecycle(), *workspace);
    if (context.registryReview)
        new InstallReviewHost(session, context, *this);
    FocusedValues values;
    values.projectSession = &session;
    publishFocusedValues(this, values);
    followChanges(this, session, [this] { follow(); });
    follow();
}

void ProjectWindowContent::follow()
{
    if (!m_session)
        return;
    const QString title = QString::fromStdString(m_session->projectName());
    if (window()->windowTitle() != title)
        window()->setWindowTitle(title);
    if (isVisible() && m_session->shared().projectWindows)
        m_session->shared().projectWindows->registerWindow(window(), *m_session, true);
}

void ProjectWindowContent::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    follow();
    connectSelected();
}

void ProjectWindowContent::connectSelected()
{
    if (!m_session || m_session->section() != WorkspaceSection::conversations)
        return;
    const auto selected = m_session->selected();
    if (!selected || selected->connection() != "Not connected")
        return;
    QPointer<AppModel> session = m_session;
    std::weak_ptr<ConversationRuntime> weak = selected;
    startDetached([](QPointer<AppModel> session, std::weak_ptr<ConversationRuntime> weak) -> QCoro::Task<void> {
        if (const auto runtime = weak.lock(); session && runtime)
            co_await session->services().agentClient.refresh(*session, *runtime, false);
    }(session, weak), session->sharedLog());
}

ProjectWindow::ProjectWindow(AppModel &root, ProjectWindowTarget target, const HostedViewContext &context,
                             Actions actions, QWidget *parent)
    : QWidget(parent), m_root(&root), m_target(std::move(target)), m_context(context), m_actions(std::move(actions))
{
    bareLayout(this);
    followChanges(this, root, [this] { evaluate(); });
    evaluate();
}

void ProjectWindow::evaluate()
{
    // A closed window is on its way out: it must not open its project again.
    if (!m_root || m_closed)
        return;
    AppModel *session = m_root->session(m_target.path);
    if (session && session == m_session && m_content)
        return;
    if (!session && m_placeholder)
        return;
    delete m_content;
    delete m_placeholder;
    m_content = nullptr;
    m_placeholder = nullptr;
    m_session = session;
    if (session) {
        m_content = new ProjectWindowContent(*session, m_context, this);
        // The window outlives a session closed with it; its pages, which
        // hold the session, must not: they go at once, while it is whole.
        connect(session, &AppModel::sessionClosing, m_content, [this] {
            delete m_content;
            m_content = nullptr;
        });
        layout()->addWidget(m_content);
        // The content's least size, and room for a menu bar above it, as
        // far as the screen holds them; the content scrolls in a smaller
        // window.
        const QWidget *bar = layout()->menuBar();
        setLeastWindowSize(*this,
                           ProjectWindowContent::minimumWindowSize + QSize(0, bar ? bar->sizeHint().height() : 0));
        if (isVisible())
            appeared();
    } else {
        m_placeholder = new ClosedProject(*m_root, m_target.path, this);
        layout()->addWidget(m_placeholder);
        setMinimumSize(0, 0);
        if (isVisible())
            m_placeholder->show();
    }
}

void ProjectWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_content)
        appeared();
}

void ProjectWindow::appeared()
{
    if (m_actions.configure)
        m_actions.configure();
    if (!m_session)
        return;
    auto open = m_actions.openWorkspace;
    const ProjectWindowTarget target = m_target;
    m_session->revealWorkspace = [open, target] {
        if (open)
            open(target);
    };
}

void ProjectWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    m_closed = event->isAccepted();
}

} // namespace quorl
