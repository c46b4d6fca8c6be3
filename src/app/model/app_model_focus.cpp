#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "core/conversations/conversation.h"
#include "platform/desktop/desktop_notifications.h"

namespace quorl {
namespace fs = std::filesystem;

std::vector<AppModel *> AppModel::panelSessions() const
{
    AppModel *first = m_parent ? m_parent.data() : const_cast<AppModel *>(this);
    std::vector<AppModel *> result;
    if (first->m_project)
        result.push_back(first);
    for (const auto &session : m_shared->sessions())
        result.push_back(session.get());
    return result;
}

void AppModel::focusProject(const std::string &path)
{
    const fs::path folder(path);
    AppModel *found = session(folder);
    if (!found)
        return;
    if (m_services->presence)
        m_services->presence->activate();
    if (m_shared->openProjectWindow)
        m_shared->openProjectWindow(folder, std::nullopt);
    else if (found->revealWorkspace)
        found->revealWorkspace();
}

void AppModel::focusConversation(const QUuid &id)
{
    const auto chosen = runtime(id);
    if (!chosen)
        return;
    const Conversation &record = chosen->record();
    const std::string path = record.workflowProject.value_or(record.project);
    const fs::path folder(path);
    AppModel *target = session(folder);
    if (!target && m_shared->openProjectWindow)
        target = openSession(folder);
    if (!target)
        target = this;
    // Keep the runtime: selecting may reopen the project, which can change
    // the conversation list.
    target->select(id);
    target->navigate(WorkspaceSection::conversations);
    if (target->m_parent || m_shared->openProjectWindow)
        focusProject(path);
    if (m_services->presence)
        m_services->presence->activate();
}

void AppModel::navigate(WorkspaceSection section)
{
    if (!m_shared->dirtyGovernanceEditors.empty()) {
        setIssue("An edit to a pattern or principle has not saved; resolve it on its page before navigating.");
        return;
    }
    setSection(section);
    if (revealWorkspace)
        revealWorkspace();
}

} // namespace quorl
