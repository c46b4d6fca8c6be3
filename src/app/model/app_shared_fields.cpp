#include "app/model/app_shared.h"

// The published fields' setters, generated once here rather than in every
// source that reads the shared state.

namespace quorl {

void AppShared::setRecentProjects(std::vector<RecentProject> value)
{
    assign(m_recentProjects, std::move(value));
}

void AppShared::setRecentProjectsIssue(std::optional<std::string> value)
{
    assign(m_recentProjectsIssue, std::move(value));
}

void AppShared::setSettingsIssue(std::optional<std::string> value)
{
    assign(m_settingsIssue, std::move(value));
}

void AppShared::setStartUpProblems(std::vector<std::string> value)
{
    assign(m_startUpProblems, std::move(value));
}

void AppShared::setClaudeModels(std::vector<ModelChoice> value)
{
    assign(m_claudeModels, std::move(value));
}

void AppShared::setClaudeModelEfforts(std::map<std::string, std::vector<std::string>> value)
{
    assign(m_claudeModelEfforts, std::move(value));
}

void AppShared::setClaudeModelResolved(std::map<std::string, std::string> value)
{
    assign(m_claudeModelResolved, std::move(value));
}

void AppShared::setClaudeModelsIssue(std::optional<std::string> value)
{
    assign(m_claudeModelsIssue, std::move(value));
}

void AppShared::setClaudeAccount(ClaudeAccountState value)
{
    assign(m_claudeAccount, std::move(value));
}

void AppShared::setRequestedSettingsSection(std::optional<std::string> value)
{
    assign(m_requestedSettingsSection, std::move(value));
}

void AppShared::setAddOns(AddOnStates value)
{
    assign(m_addOns, std::move(value));
}

void AppShared::setClaudeSlotAccounts(std::map<std::string, ClaudeAccountState> value)
{
    assign(m_claudeSlotAccounts, std::move(value));
}

void AppShared::setClaudeSignIns(std::map<std::string, ClaudeSignIn> value)
{
    assign(m_claudeSignIns, std::move(value));
}

void AppShared::setClaudeRefusals(std::map<std::string, ClaudeRefusal> value)
{
    assign(m_claudeRefusals, std::move(value));
}

void AppShared::setCodeRunSessions(std::vector<std::shared_ptr<TerminalSession>> value)
{
    assign(m_codeRunSessions, std::move(value));
}

void AppShared::setScheduledMessages(std::vector<ScheduledMessage> value)
{
    assign(m_scheduledMessages, std::move(value));
}

void AppShared::setSessions(std::vector<std::shared_ptr<AppModel>> value)
{
    assign(m_sessions, std::move(value));
}

} // namespace quorl
