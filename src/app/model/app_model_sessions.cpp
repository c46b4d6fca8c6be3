#include "app/agents/agent_client.h"
#include "app/agents/agent_sessions_closing.h"
#include "app/conversations/conversation_runtime.h"
#include "app/detached_task.h"
#include "app/lifecycle_hooks.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "app/project_panel_row.h"
#include "core/conversations/conversation_repository.h"
#include "core/json/state_json.h"
#include "core/quorl_error.h"
#include "core/text/utf8_text.h"
#include "workspace/terminal_session.h"

namespace quorl {
namespace fs = std::filesystem;
namespace {

// Links are resolved, so one project reached through a symbolic link and by
// its real path is one session with one engine and one queue on its record;
// a part that does not exist yet is kept as written.
std::string standardized(const fs::path &path)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(path).lexically_normal();
    const fs::path resolved = fs::weakly_canonical(absolute, error);
    std::string text = (error ? absolute : resolved).string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

std::optional<std::string> standardizedProject(const std::optional<fs::path> &project)
{
    if (!project)
        return std::nullopt;
    return standardized(*project);
}

std::string conversationFolder(const Conversation &record)
{
    return standardized(record.workflowProject.value_or(record.project));
}

std::shared_ptr<ConversationRuntime> mostRecent(const RuntimeList &runtimes)
{
    std::shared_ptr<ConversationRuntime> chosen;
    for (const auto &runtime : runtimes)
        if (!chosen || runtime->record().recency() > chosen->record().recency())
            chosen = runtime;
    return chosen;
}

constexpr std::string_view folderMissingEnding = " no longer exists.";

} // namespace

std::string AppModel::folderMissing(const fs::path &folder)
{
    return "The project folder " + folder.string() + std::string(folderMissingEnding);
}

bool AppModel::belongsToProject(const Conversation &record) const
{
    const auto mine = standardizedProject(m_project);
    return mine && conversationFolder(record) == *mine;
}

RuntimeList AppModel::projectConversations() const
{
    RuntimeList result;
    if (!m_project)
        return result;
    for (const auto &runtime : conversations())
        if (belongsToProject(runtime->record()))
            result.push_back(runtime);
    return result;
}

AppModel *AppModel::session(const fs::path &folder)
{
    const std::string wanted = standardized(folder);
    if (standardizedProject(m_project) == wanted)
        return this;
    AppModel &first = root();
    if (standardizedProject(first.m_project) == wanted)
        return &first;
    for (const auto &candidate : m_shared->sessions())
        if (standardizedProject(candidate->m_project) == wanted)
            return candidate.get();
    return nullptr;
}

AppModel *AppModel::openSession(const fs::path &folder)
{
    if (AppModel *existing = session(folder)) {
        // Its window is raised: it reads its folder again, which may have
        // gone meanwhile.
        existing->setWorkspaceRevision(existing->m_workspaceRevision + 1);
        return existing;
    }
    auto created = makeSession(*this);
    created->openProject(folder);
    if (!created->m_project) {
        setIssue(created->m_issue);
        return nullptr;
    }
    auto sessions = m_shared->sessions();
    sessions.push_back(created);
    m_shared->setSessions(std::move(sessions));
    saveWorkspace();
    return created.get();
}

void AppModel::chooseProject()
{
    if (!m_services->chooseFolder)
        return;
    if (const auto folder = m_services->chooseFolder())
        openProject(*folder);
}

void AppModel::openProject(const fs::path &folder)
{
    if (!m_shared->dirtyGovernanceEditors.empty()) {
        setIssue("An edit to a pattern or principle has not saved; resolve it on its page before switching projects.");
        return;
    }
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        setIssue(folderMissing(folder));
        return;
    }
    const std::string path = standardized(folder);
    if (m_shared->openProjectWindow && standardizedProject(m_project) != path && (!m_parent || m_project)) {
        showProject(folder, std::nullopt);
        return;
    }
    setProject(fs::path(path));
    if (m_issue && m_issue->ends_with(folderMissingEnding))
        setIssue(std::nullopt);
    rememberProject(path);
    projectOpened(path);
    const auto &terminals = m_shared->terminalSessions;
    const auto kept = terminals.find(path);
    setTerminal(kept == terminals.end() ? nullptr : kept->second);
    if (revealWorkspace)
        revealWorkspace();
    if (const auto current = selected(); current && belongsToProject(current->record()))
        return;
    const auto latest = mostRecent(projectConversations());
    if (m_section == WorkspaceSection::conversations) {
        if (latest)
            select(latest->id());
        else
            newConversation();
        return;
    }
    assign(m_selection, latest ? std::optional(latest->id()) : std::nullopt);
    saveWorkspace();
}

void AppModel::showProject(const fs::path &folder, std::optional<WorkspaceSection> section)
{
    if (!m_shared->openProjectWindow) {
        if (section)
            setSection(*section);
        openProject(folder);
        return;
    }
    AppModel *target = openSession(folder);
    if (!target)
        return;
    if (section && target->m_windowCount == 0)
        target->setSection(*section);
    m_shared->openProjectWindow(target->m_project.value_or(folder), std::nullopt);
    if (m_shared->closeLauncher)
        m_shared->closeLauncher();
}

void AppModel::closeSession(AppModel &closing)
{
    if (!closing.m_parent)
        return;
    std::shared_ptr<AppModel> keep;
    for (const auto &candidate : m_shared->sessions())
        if (candidate.get() == &closing)
            keep = candidate;
    Q_EMIT closing.sessionClosing();
    closing.stopEngineAndQueue();
    // An agent session stays open between turns, with its agent program
    // and memory; none of the project's is needed once it is closed.
    closeAgentSessions(*m_claude, *m_codex, closing.projectConversations(), m_log);
    closing.projectSetupTask.cancel();
    closing.m_recordOpening.reset();
    closing.setRecord(nullptr);
    auto sessions = m_shared->sessions();
    std::erase_if(sessions, [&](const auto &candidate) { return candidate.get() == &closing; });
    m_shared->setSessions(std::move(sessions));
    saveWorkspace();
}

void AppModel::cancel(const std::shared_ptr<ConversationRuntime> &runtime)
{
    runtime->cancelRequested = true;
    ++runtime->stopRevision;
    QPointer<AppModel> self(this);
    std::weak_ptr<ConversationRuntime> weak = runtime;
    startDetached([](QPointer<AppModel> self, std::weak_ptr<ConversationRuntime> weak) -> QCoro::Task<void> {
        const auto runtime = weak.lock();
        if (!self || !runtime)
            co_return;
        try {
            co_await self->m_services->agentClient.interruptCurrentWork(*self, *runtime);
        } catch (...) {
            runtime->setError(errorDescription(std::current_exception()));
        }
    }(self, weak), m_log);
}

void AppModel::stopAgents()
{
    if (m_queue) {
        m_queue->stop();
        Q_EMIT willChange();
        m_queue.reset();
    }
    for (const auto &runtime : projectConversations())
        if (atWork(*runtime))
            cancel(runtime);
    closingWithAgents = true;
}

ProjectCloseDecision AppModel::closeDecision() const
{
    if (closingWithAgents)
        return {};
    const RuntimeList mine = projectConversations();
    const int working = int(std::count_if(mine.begin(), mine.end(), [](const auto &runtime) { return atWork(*runtime); }));
    const int tasks = m_engine ? int(m_engine->runningGateTasks() + m_engine->runningSurfaceTasks()) : 0;
    if (working == 0 && tasks == 0)
        return {};
    return {ProjectCloseDecision::Kind::askFirst, working, tasks};
}

void AppModel::select(const QUuid &id)
{
    setSelection(id);
    const auto chosen = runtime(id);
    if (!chosen)
        return;
    if (!m_project || !belongsToProject(chosen->record())) {
        const auto mine = standardizedProject(m_project);
        if (!mine || standardized(chosen->record().project) != *mine)
            setProject(fs::path(chosen->record().project));
    }
    const auto &terminals = m_shared->terminalSessions;
    const auto kept = terminals.find(chosen->record().project);
    setTerminal(kept == terminals.end() ? nullptr : kept->second);
    if (m_project)
        rememberProject(*m_project);
    refreshDetached(chosen);
}

void AppModel::refreshDetached(const std::shared_ptr<ConversationRuntime> &runtime)
{
    QPointer<AppModel> self(this);
    std::weak_ptr<ConversationRuntime> weak = runtime;
    startDetached([](QPointer<AppModel> self, std::weak_ptr<ConversationRuntime> weak) -> QCoro::Task<void> {
        if (const auto runtime = weak.lock(); self && runtime)
            co_await self->m_services->agentClient.refresh(*self, *runtime, false);
    }(self, weak), m_log);
}

void AppModel::newConversation(Provider chosen)
{
    provider = chosen;
    newConversation();
}

void AppModel::newConversation()
{
    if (!m_project) {
        setIssue(std::string(projectNeededForConversation));
        return;
    }
    if (!m_repository) {
        setIssue("A new conversation cannot be started: the conversation list "
                 + (m_stateDirectory / conversationListFileName).string()
                 + " could not be opened when Quorl started. Quit Quorl, move that file aside or free space on its "
                   "disk, and start Quorl again.");
        return;
    }
    Conversation record = Conversation::create(provider, m_project->string(), m_services->clock.now());
    auto created = std::make_shared<ConversationRuntime>(record, m_services->clock);
    created->apply(agentDefaults(ConversationRole::adhoc, provider));
    try {
        m_repository->save(created->record());
    } catch (...) {
        setIssue(errorDescription(std::current_exception()));
        return;
    }
    RuntimeList list = conversations();
    list.insert(list.begin(), created);
    m_shared->setConversations(std::move(list));
    setSelection(created->id());
    setSection(WorkspaceSection::conversations);
    refreshDetached(created);
}

std::shared_ptr<ConversationRuntime> AppModel::createRoleConversation(ConversationRole role,
                                                                      const std::optional<AgentToolSubject> &subject,
                                                                      const fs::path &cwd,
                                                                      const std::optional<std::string> &title)
{
    if (!m_repository) {
        setIssue(std::string(storageUnavailable));
        return nullptr;
    }
    const std::string folder = standardized(cwd);
    Conversation record = Conversation::create(Provider::claude, folder, m_services->clock.now());
    if (const auto mine = standardizedProject(m_project); mine && *mine != folder)
        record.workflowProject = m_project->string();
    // A title taken from the record may be no UTF-8 where another program
    // wrote it, which the saved list cannot hold.
    record.title = replacingInvalidUTF8(title.value_or(std::string(quorl::title(role))));
    record.role = role;
    record.subject = subject;
    auto created = std::make_shared<ConversationRuntime>(record, m_services->clock);
    created->apply(agentDefaults(role, Provider::claude));
    try {
        persist(*created);
    } catch (...) {
        setIssue(errorDescription(std::current_exception()));
        return nullptr;
    }
    RuntimeList list = conversations();
    list.insert(list.begin(), created);
    m_shared->setConversations(std::move(list));
    return created;
}

void AppModel::sendOpening(ConversationRuntime &runtime, const std::string &opening)
{
    // The opening quotes the record, as the title does.
    DispatchRequest request(replacingInvalidUTF8(opening), QuorlMessage{});
    sendStartingTurn(runtime, std::move(request));
}

void AppModel::sendStartingTurn(ConversationRuntime &runtime, DispatchRequest request, bool again)
{
    request.permissionMode = runtime.permissionMode();
    request.id = uppercaseUUID(QUuid::createUuid());
    runtime.unansweredOpening = request;
    runtime.openingSentAgain = again;
    dispatchInput(runtime, std::move(request));
}

void AppModel::startAgain(ConversationRuntime &runtime)
{
    if (!runtime.startFailure())
        return;
    DispatchRequest turn = *runtime.unansweredOpening;
    runtime.failureStartedAgainFrom = runtime.error();
    runtime.setError(std::nullopt);
    sendStartingTurn(runtime, std::move(turn), true);
}

void AppModel::persist(const ConversationRuntime &runtime)
{
    if (!m_repository)
        throw QuorlError(storageUnavailable);
    m_repository->save(runtime.record());
}

bool AppModel::hasRunningWork() const
{
    for (const auto &runtime : conversations())
        if (atWork(*runtime))
            return true;
    for (const auto &[key, terminal] : m_shared->terminalSessions)
        if (terminal->running())
            return true;
    return false;
}

std::vector<std::shared_ptr<TerminalSession>> AppModel::workspaceTerminals() const
{
    std::vector<std::shared_ptr<TerminalSession>> result;
    if (!m_project)
        return result;
    const fs::path mine = *m_project;
    auto add = [&](const std::shared_ptr<TerminalSession> &terminal) {
        if (terminal->cwd() != mine)
            return;
        if (std::none_of(result.begin(), result.end(), [&](const auto &kept) { return kept->id() == terminal->id(); }))
            result.push_back(terminal);
    };
    for (const auto &[key, terminal] : m_shared->terminalSessions)
        add(terminal);
    for (const auto &terminal : m_shared->codeRunSessions())
        add(terminal);
    return result;
}

std::shared_ptr<ConversationRuntime> AppModel::selected() const
{
    return m_selection ? runtime(*m_selection) : nullptr;
}

} // namespace quorl
