#include "app/model/app_model.h"

#include "app/agents/agent_client.h"
#include "app/app_log.h"
#include "app/attention_center.h"
#include "app/browser_routes.h"
#include "app/conversations/conversation_runtime.h"
#include "app/conversations/local_state_writes.h"
#include "app/lifecycle_hooks.h"
#include "app/model/app_shared.h"
#include "conversations/conversation_local_store.h"
#include "core/conversations/conversation_repository.h"
#include "core/files/folder_modes.h"
#include "core/files/private_folder_problem.h"
#include "core/quorl_error.h"
#include "core/rpc/rpc_connection.h"
#include "core/scheduled/scheduled_message_store.h"
#include "platform/desktop/user_base_folder.h"
#include "record/project_store.h"
#include "workspace/terminal_session.h"

namespace quorl {
namespace fs = std::filesystem;

fs::path AppServices::dataHome() const
{
    return userBaseFolder(environment, "XDG_DATA_HOME", home / ".local" / "share");
}

fs::path AppModel::defaultStateDirectory(const AppServices &services)
{
    return services.dataHome() / defaultStateFolderName;
}

AppModel::AppModel(RPCConnection &codex, RPCConnection &claude, std::shared_ptr<const AppServices> services,
                   std::optional<fs::path> stateDirectory, bool restoreProject, bool automaticallyDeliverSchedules,
                   bool persistLocalState, std::optional<bool> runsQueue)
    : m_services(std::move(services)), m_runsQueue(runsQueue.value_or(restoreProject)),
      m_automaticallyDeliverSchedules(automaticallyDeliverSchedules), m_codex(&codex), m_claude(&claude)
{
    startUp(std::move(stateDirectory), restoreProject, persistLocalState);
}

std::shared_ptr<AppModel> AppModel::makeSession(AppModel &parent)
{
    return std::shared_ptr<AppModel>(new AppModel(SessionOf{parent.root()}));
}

AppModel::AppModel(SessionOf parent)
    : m_services(parent.root.m_services), m_shared(parent.root.m_shared), m_parent(&parent.root),
      m_runsQueue(m_parent->m_runsQueue), m_stateDirectory(m_parent->m_stateDirectory),
      m_stateDirectoryIsDefault(m_parent->m_stateDirectoryIsDefault), m_log(m_parent->m_log),
      m_automaticallyDeliverSchedules(m_parent->m_automaticallyDeliverSchedules),
      m_repository(m_parent->m_repository), m_attachmentsDirectory(m_parent->m_attachmentsDirectory),
      m_codex(m_parent->m_codex), m_claude(m_parent->m_claude)
{
    forwardSharedChanges();
}

AppModel::~AppModel()
{
    QObject::disconnect(m_sharedChanges);
    // The sessions point back at the shared state; the root lets them go
    // so that neither keeps the other alive.
    if (m_shared && m_shared->host == this)
        m_shared->setSessions({});
}

void AppModel::startUp(std::optional<fs::path> stateDirectory, bool restoreProject, bool persistLocalState)
{
    const AppServices &services = *m_services;
    const auto variable = services.environment.find(stateDirectoryVariable);
    if (stateDirectory) {
        m_stateDirectory = *stateDirectory;
    } else if (variable != services.environment.end()) {
        m_stateDirectory = variable->second;
    } else {
        m_stateDirectory = defaultStateDirectory(services);
        m_stateDirectoryIsDefault = true;
    }
    std::optional<std::string> folderProblem;
    if (persistLocalState) {
        // The record, drafts, settings and logs are the person's alone; a
        // folder an older build made readable to others is closed first.
        try {
            makePrivateFolder(m_stateDirectory);
        } catch (const fs::filesystem_error &error) {
            folderProblem = privateFolderProblem(m_stateDirectory, error);
        }
    }
    m_log = std::make_shared<AppLog>(persistLocalState ? std::optional(m_stateDirectory / "logs") : std::nullopt,
                                     services.clock);
    m_attachmentsDirectory = m_stateDirectory / "Attachments";
    AppShared::BrowserSetup browsers;
    browsers.clock = &services.clock;
    browsers.places = BrowserPlaces::of(services.environment, services.home, std::string(desktopID));
    browsers.userDefaults = browsers.places.configHome / "Quorl" / "Quorl.conf";
    browsers.desktop = services.browserDesktop;
    ContextLimits limits;
    std::optional<std::string> limitsProblem;
    try {
        if (auto read = ContextLimits::read(m_stateDirectory))
            limits = std::move(*read);
    } catch (...) {
        m_unreadableFiles.insert(contextLimitsFileName);
        limitsProblem = std::string(unreadableLimitsOpening) + (m_stateDirectory / contextLimitsFileName).string()
                        + ", so the defaults are in use; the file will be kept as " + unreadableContextLimitsFileName
                        + " when the limits next change: " + errorDescription(std::current_exception());
    }
    m_shared = std::make_shared<AppShared>(std::move(limits), std::move(browsers));
    if (limitsProblem) {
        reportStartUpProblem(*limitsProblem);
        m_shared->setSettingsIssue(std::move(limitsProblem));
    }
    if (folderProblem)
        reportStartUpProblem(std::move(*folderProblem));

    RuntimeList runtimes;
    try {
        m_repository = std::make_shared<ConversationRepository>(m_stateDirectory / conversationListFileName);
        ConversationRepository::Listing listing = m_repository->read();
        for (Conversation &conversation : listing.conversations)
            runtimes.push_back(std::make_shared<ConversationRuntime>(std::move(conversation), services.clock));
        m_shared->setConversations(std::move(runtimes));
        if (auto problem = m_repository->problem(listing))
            reportStartUpProblem(std::move(*problem));
    } catch (...) {
        m_repository.reset();
        reportStartUpProblem("The conversation list " + (m_stateDirectory / conversationListFileName).string()
                             + " could not be opened, so no conversation can be shown or started; quit Quorl, "
                               "move the file aside or free space on its disk, and start Quorl again. Cause: "
                             + errorDescription(std::current_exception()));
    }
    m_shared->host = this;

    ClaudeAccountsFile accounts;
    try {
        if (auto read = ClaudeAccountsFile::read(m_stateDirectory))
            accounts = std::move(*read);
    } catch (...) {
        m_unreadableFiles.insert(ClaudeAccountsFile::fileName);
        reportStartUpProblem("Claude accounts could not be read from "
                             + (m_stateDirectory / ClaudeAccountsFile::fileName).string()
                             + "; only the primary account is in use and the file is kept as it is until it is fixed: "
                             + errorDescription(std::current_exception()));
    }
    m_shared->setClaudeAccounts(std::move(accounts));
    forwardSharedChanges();

    try {
        m_shared->setSettings(AppSettings::read(m_stateDirectory));
    } catch (...) {
        m_unreadableFiles.insert(AppSettings::fileName);
        m_shared->setSettingsIssue("Settings could not be read; defaults are in use until the file is fixed: "
                                   + failedFile(AppSettings::fileName));
        reportStartUpProblem("Settings could not be read from " + (m_stateDirectory / AppSettings::fileName).string()
                             + ", so the defaults are in use and the file is kept as it is; fix or remove it and "
                               "restart Quorl. Cause: "
                             + errorDescription(std::current_exception()));
    }

    if (persistLocalState) {
        m_shared->localStore = std::make_unique<ConversationLocalStore>(m_stateDirectory);
        m_shared->localStateWrites = std::make_unique<LocalStateWrites>();
        for (const auto &runtime : m_shared->conversations())
            if (!runtime->localStateChanged)
                loadLocalState(runtime);
        m_shared->cutShortStore = std::make_unique<CutShortStore>(m_stateDirectory / CutShortStore::fileName);
        readCutShort();
        armLimitResumeTimers();
        watchClaudeSignIns();
    }

    wireConnections();

    if (restoreProject) {
        m_shared->registryPatternCount = services.patternCount;
        const auto &arguments = services.arguments;
        const auto flag = std::find(arguments.begin(), arguments.end(), "--project");
        if (flag != arguments.end() && std::next(flag) != arguments.end()) {
            checkWorkspaceFile();
            openSession(fs::absolute(*std::next(flag)));
        } else {
            restoreWorkspace();
        }
    } else {
        checkWorkspaceFile();
    }

    if (persistLocalState) {
        std::optional<fs::path> earlier;
        if (m_stateDirectoryIsDefault)
            earlier = services.dataHome() / "Quorl" / "config.json";
        loadRecentProjects(m_stateDirectory, earlier);
    }

    const fs::path schedules = m_stateDirectory / "scheduled-messages.json";
    try {
        m_shared->scheduleStore = std::make_unique<ScheduledMessageStore>(schedules);
        m_shared->setScheduledMessages(m_shared->scheduleStore->messages());
        armScheduleTimer();
    } catch (...) {
        m_shared->scheduleStore.reset();
        reportStartUpProblem("Scheduled messages could not be loaded from " + schedules.string()
                             + ", so none will be sent; the file is kept as it is: mend or remove it and start "
                               "Quorl again. Cause: "
                             + errorDescription(std::current_exception()));
    }

    if (restoreProject) {
        m_shared->attention = std::make_unique<AttentionCenter>(services.clock, services.notifications,
                                                                services.presence);
        m_shared->attention->model = this;
        m_shared->attention->observe(m_shared->conversations());
        m_shared->attention->refresh();
    }
}

void AppModel::forwardSharedChanges()
{
    m_sharedChanges = QObject::connect(m_shared.get(), &AppShared::willChange, this, &AppModel::willChange);
}

void AppModel::wireConnections()
{
    QPointer<AppModel> self(this);
    AgentClient &client = m_services->agentClient;
    m_codex->setOnMessage([self, &client](const JSONValue &message) {
        if (self)
            client.codexMessage(*self, message);
    });
    m_claude->listen(
        [self, &client](const JSONValue &message) {
            if (self)
                client.claudeMessage(*self, message);
        },
        [self, &client](RPCIncomingRequest request) -> QCoro::Task<JSONValue> {
            if (!self)
                throw QuorlError("The application is closing.");
            co_return co_await client.claudeRequest(*self, std::move(request));
        });
    m_codex->setOnExit([self](const std::string &reason) {
        if (self)
            self->childExited(Provider::codex, reason);
    });
    m_claude->setOnExit([self](const std::string &reason) {
        if (self)
            self->childExited(Provider::claude, reason);
    });
}

void AppModel::setSection(WorkspaceSection value)
{
    assign(m_section, value);
    saveWorkspace();
}

void AppModel::setSelection(std::optional<QUuid> value)
{
    assign(m_selection, std::move(value));
    saveWorkspace();
}

void AppModel::setProject(std::optional<fs::path> value)
{
    assign(m_project, std::move(value));
    saveWorkspace();
    if (!m_project) {
        m_recordOpening.reset();
        setRecord(nullptr);
        setRecordIssue(std::nullopt);
        return;
    }
    openRecord(*m_project);
}

void AppModel::setRecord(std::shared_ptr<ProjectStore> value)
{
    assign(m_record, std::move(value));
    rewireEngine();
    m_shared->browserRoutes->registerStore(m_record);
}

void AppModel::setIssue(std::optional<std::string> value)
{
    const bool isNew = value && value != m_issue;
    assign(m_issue, std::move(value));
    if (isNew)
        m_log->record("Issue: " + *m_issue, LogCategory::app);
}

void AppModel::reportStartUpProblem(std::string sentence)
{
    std::vector<std::string> problems = m_shared->startUpProblems();
    if (std::find(problems.begin(), problems.end(), sentence) != problems.end())
        return;
    m_log->record("Start-up problem: " + sentence, LogCategory::app);
    problems.push_back(std::move(sentence));
    m_shared->setStartUpProblems(std::move(problems));
}

void AppModel::withdrawStartUpProblem(const std::string &sentence)
{
    std::vector<std::string> problems = m_shared->startUpProblems();
    const auto kept = std::remove(problems.begin(), problems.end(), sentence);
    if (kept == problems.end())
        return;
    problems.erase(kept, problems.end());
    m_shared->setStartUpProblems(std::move(problems));
}

// The setters of the fields whose values are not plain numbers, generated
// here once rather than in every source that reads the model.
void AppModel::setRecordIssue(std::optional<std::string> value)
{
    assign(m_recordIssue, std::move(value));
}

void AppModel::setProjectSetup(ProjectSetupState value)
{
    assign(m_projectSetup, std::move(value));
}

void AppModel::setInstallTarget(std::optional<RegistryReviewTarget> value)
{
    assign(m_installTarget, std::move(value));
}

void AppModel::setTerminal(std::shared_ptr<TerminalSession> value)
{
    assign(m_terminal, std::move(value));
}

std::shared_ptr<AgentToolHandler> AppModel::agentTools() const
{
    return m_engine;
}

void AppModel::stopEngineAndQueue()
{
    if (m_queue) {
        m_queue->stop();
        Q_EMIT willChange();
        m_queue.reset();
    }
    if (m_engine) {
        m_engine->stop();
        m_engine.reset();
    }
}

void AppModel::rewireEngine()
{
    stopEngineAndQueue();
    LifecycleWiring *wiring = m_services->lifecycle;
    if (m_record && m_project && wiring) {
        m_engine = wiring->makeEngine(*this);
        if (!m_engine)
            return;
        m_engine->start();
        m_log->record("Engine started for " + m_project->filename().string(), LogCategory::engine);
        if (m_runsQueue) {
            auto queue = wiring->makeQueue(*this, *m_engine);
            Q_EMIT willChange();
            m_queue = std::move(queue);
        }
        return;
    }
    if (!m_record)
        m_log->record("Engine stopped: no record open", LogCategory::engine);
}

std::map<std::string, std::string> AppModel::environment() const
{
    return m_services->agentClient.environment(*this);
}

std::shared_ptr<ConnectionStart> AppModel::dispatchInput(ConversationRuntime &runtime, DispatchRequest request)
{
    return m_services->agentClient.dispatchInput(*this, runtime, std::move(request));
}

std::shared_ptr<ConversationRuntime> AppModel::runtime(const QUuid &id) const
{
    for (const auto &candidate : conversations())
        if (candidate->id() == id)
            return candidate;
    return nullptr;
}

} // namespace quorl
