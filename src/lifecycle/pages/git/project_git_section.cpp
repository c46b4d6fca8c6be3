#include "lifecycle/pages/git/project_git_section.h"

#include "app/model/app_model.h"
#include "app/model/app_services.h"
#include "conversations/conversation_git.h"
#include "lifecycle/pages/git/project_git_view.h"
#include "platform/desktop/file_reveal.h"
#include "platform/views/desktop_failure_alert.h"

#include <QVBoxLayout>

namespace quorl {

ProjectGitSection::ProjectGitSection(AppModel &session, DocumentOpener &documents, QWidget *parent)
    : QWidget(parent), m_session(session), m_documents(documents)
{
    setObjectName(QStringLiteral("git"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The model announces a change before making it.
    connect(&m_session, &AppModel::willChange, this, [this] {
        QMetaObject::invokeMethod(this, [this] { follow(); }, Qt::QueuedConnection);
    });
    follow();
}

ProjectGitView *ProjectGitSection::page() const
{
    return m_page;
}

std::string ProjectGitSection::identity() const
{
    const std::optional<std::filesystem::path> &project = m_session.project();
    return project ? project->string() + std::to_string(m_session.workspaceRevision()) : std::string();
}

void ProjectGitSection::follow()
{
    const std::string now = identity();
    if (m_page && now == m_identity)
        return;
    m_identity = now;
    delete m_page;
    if (now.empty())
        return;
    const AppServices &services = m_session.services();
    GitViewServices git{services.clock, services.hub, std::make_shared<const ConversationGit>(services.clock),
                        m_documents, std::make_shared<DesktopFileReveal>(alertDesktopFailure)};
    m_page = new ProjectGitView(*m_session.project(), std::move(git), WorkspaceGitModel::Operations::runner(), this);
    layout()->addWidget(m_page);
}

} // namespace quorl
