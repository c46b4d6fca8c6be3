#include "app/agents/agent_client.h"
#include "app/agents/connection_start.h"
#include "app/app_log.h"
#include "app/attention_center.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "core/files/user_defaults.h"
#include "core/json/state_json.h"
#include "core/quorl_error.h"
#include "core/rpc/rpc_connection.h"

#include <QCoro/QCoroSignal>

namespace quorl {

std::function<void(bool)> AppModel::userDefaultsTeller(std::filesystem::path file)
{
    return [self = QPointer<AppModel>(&root()), sentence = UserDefaults::notWritten(file)](bool written) {
        if (!self)
            return;
        if (written)
            self->withdrawStartUpProblem(sentence);
        else
            self->reportStartUpProblem(sentence);
    };
}

std::string AppModel::failedFile(const std::filesystem::path &file)
{
    return file.string() + ": " + errorDescription(std::current_exception());
}

std::optional<std::string> AppModel::keptUnreadable(const std::string &fileName)
{
    if (!root().m_unreadableFiles.contains(fileName))
        return std::nullopt;
    return fileName + " could not be read at start-up, so it is kept as it is; fix or remove it and restart Quorl to "
                      "save changes again.";
}

const AppSettings &AppModel::settings() const
{
    return m_shared->settings();
}

AgentDefaults AppModel::agentDefaults(ConversationRole role, Provider provider) const
{
    AgentDefaults defaults = settings().defaults(role);
    if (provider == Provider::claude && m_services->claudeRefusesFullAccess && defaults.permissions == "bypassPermissions")
        defaults.permissions = "acceptEdits";
    return defaults;
}

void AppModel::setSettings(AppSettings value)
{
    m_shared->setSettings(std::move(value));
}

const ContextLimits &AppModel::contextLimits() const
{
    return m_shared->contextLimits();
}

void AppModel::setContextLimits(ContextLimits value)
{
    m_shared->setContextLimits(std::move(value));
}

const RuntimeList &AppModel::conversations() const
{
    return m_shared->conversations();
}

void AppModel::saveSettings()
{
    AppModel &host = root();
    if (const auto kept = keptUnreadable(AppSettings::fileName)) {
        m_shared->setSettingsIssue("Settings could not be saved: " + *kept);
        return;
    }
    try {
        m_shared->settings().write(host.m_stateDirectory);
        m_shared->setSettingsIssue(std::nullopt);
    } catch (...) {
        m_shared->setSettingsIssue("Settings could not be saved: " + errorDescription(std::current_exception()));
    }
}

void AppModel::saveContextLimits()
{
    AppModel &host = root();
    try {
        if (host.m_unreadableFiles.contains(contextLimitsFileName)) {
            // The person's file holds settings that did not decode; it is set
            // aside whole rather than replaced by the defaults plus one change.
            std::error_code missing;
            std::filesystem::rename(host.m_stateDirectory / contextLimitsFileName,
                                    host.m_stateDirectory / unreadableContextLimitsFileName, missing);
            if (missing && std::filesystem::exists(host.m_stateDirectory / contextLimitsFileName))
                throw QuorlError("The unreadable file could not be moved aside: " + missing.message() + ".");
            host.m_unreadableFiles.erase(contextLimitsFileName);
            for (const std::string &problem : std::vector(m_shared->startUpProblems()))
                if (problem.starts_with(unreadableLimitsOpening))
                    host.withdrawStartUpProblem(problem);
        }
        m_shared->contextLimits().write(host.m_stateDirectory);
        m_shared->setSettingsIssue(std::nullopt);
    } catch (...) {
        m_shared->setSettingsIssue("Context limits could not be saved: "
                                   + errorDescription(std::current_exception()));
    }
}

void AppModel::saveClaudeAccounts()
{
    if (!m_shared->localStore)
        return;
    AppModel &host = root();
    std::string reason;
    if (const auto kept = keptUnreadable(ClaudeAccountsFile::fileName)) {
        reason = *kept;
    } else {
        try {
            m_shared->claudeAccounts().write(host.m_stateDirectory);
            return;
        } catch (...) {
            reason = errorDescription(std::current_exception());
        }
    }
    // The slots and their limits steer where conversations run; a change
    // that silently never reached the disk would be lost at the next start.
    const std::string message = "Claude accounts could not be saved: " + reason;
    m_log->record(message, LogCategory::app);
    host.setIssue(message);
}

void AppModel::conversationsChanged()
{
    if (m_shared->localStore)
        for (const auto &runtime : m_shared->conversations())
            if (!runtime->localStateChanged)
                loadLocalState(runtime);
    if (m_shared->attention)
        m_shared->attention->observe(m_shared->conversations());
    refreshActivityHold();
}

void AppModel::refreshActivityHold()
{
    const auto &runtimes = m_shared->conversations();
    const bool busy = std::any_of(runtimes.begin(), runtimes.end(), [](const auto &runtime) { return runtime->busy(); });
    if (busy && !m_shared->activityHold)
        m_shared->activityHold = m_services->systemActivity.begin("Quorl is running agent conversations");
    else if (!busy && m_shared->activityHold)
        m_shared->activityHold.reset();
}

std::string AppModel::homeOrProjectPath() const
{
    return m_project ? m_project->string() : m_services->home.string();
}

JSONValue AppModel::accountReadParams(const std::optional<std::filesystem::path> &configDirectory) const
{
    JSONValue params = JSONValue::makeObject({{"cwd", homeOrProjectPath()}});
    if (configDirectory)
        params.set("configDir", configDirectory->string());
    return params;
}

QCoro::Task<void> AppModel::readPrimaryAccountReply(QPointer<AppModel> self)
{
    auto connecting = self->connect(Provider::claude);
    co_await std::move(connecting);
    if (!self)
        co_return;
    // Named before it is awaited: g++ 12 destroys the temporaries of a
    // co_await expression twice.
    auto reading = self->m_claude->request(std::string(accountRead), self->accountReadParams(std::nullopt));
    const JSONValue reply = co_await std::move(reading);
    if (!self)
        co_return;
    self->rememberClaudeModels(reply["models"].array());
    self->rememberClaudeAccount(reply);
}

void AppModel::primaryAccountFailed(const std::exception_ptr &failure)
{
    const bool cliHasLogin = ClaudeSignIn::read(toolSignInFile()).label != ClaudeSignIn::notSignedInLabel;
    m_shared->setClaudeAccount(ClaudeAccountState::failed(failure, cliHasLogin));
}

QCoro::Task<void> AppModel::loadClaudeModels()
{
    return loadingClaudeModels(this);
}

QCoro::Task<void> AppModel::loadingClaudeModels(QPointer<AppModel> self)
{
    if (!self->m_shared->claudeModels().empty() || self->m_shared->claudeModelsLoading)
        co_return;
    self->m_shared->claudeModelsLoading = true;
    std::exception_ptr failure;
    try {
        auto reading = readPrimaryAccountReply(self);
        co_await std::move(reading);
        if (!self)
            co_return;
        self->m_shared->setClaudeModelsIssue(std::nullopt);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        self->m_shared->setClaudeModelsIssue(errorDescription(failure));
        self->primaryAccountFailed(failure);
    }
    self->m_shared->claudeModelsLoading = false;
}

void AppModel::rememberClaudeModels(const std::vector<JSONValue> &models)
{
    std::vector<ModelChoice> choices;
    std::map<std::string, std::vector<std::string>> efforts;
    std::map<std::string, std::string> resolved;
    for (const JSONValue &model : models) {
        const auto value = model["value"].string();
        if (!value)
            continue;
        choices.push_back({*value, model["displayName"].string().value_or(*value)});
        efforts[*value] = stringElements(model["supportedEffortLevels"]);
        if (const auto full = model["resolvedModel"].string())
            resolved[*value] = *full;
    }
    m_shared->setClaudeModels(std::move(choices));
    m_shared->setClaudeModelEfforts(std::move(efforts));
    m_shared->setClaudeModelResolved(std::move(resolved));
}

void AppModel::rememberClaudeAccount(const JSONValue &reply)
{
    const JSONValue &subscription = reply["subscription"];
    if (subscription.kind() != JSONValue::Kind::boolean || !subscription.boolean())
        return;
    ClaudeAccountState state = ClaudeAccountState::from(reply);
    if (state != m_shared->claudeAccount())
        m_shared->setClaudeAccount(std::move(state));
}

ClaudeSignIn AppModel::claudeSignIn(const ClaudeAccountSlot &slot)
{
    const auto &records = m_shared->claudeSignIns();
    if (const auto found = records.find(slot.id); found != records.end())
        return found->second;
    return ClaudeSignIn::read(
        slot.signInFile(m_stateDirectory, ClaudeSignIn::file(m_services->environment, m_services->home)));
}

QCoro::Task<void> AppModel::connect(Provider provider)
{
    return connecting(this, provider);
}

QCoro::Task<void> AppModel::connecting(QPointer<AppModel> self, Provider provider)
{
    // The shutdown has closed the agents; one started now would outlive it.
    if (self->m_shared->terminating)
        throw QuorlError("Quorl is quitting; no agent starts now.");
    std::shared_ptr<ConnectionStart> start;
    if (const auto found = self->m_shared->connections.find(provider); found != self->m_shared->connections.end()) {
        start = found->second;
    } else {
        start = std::make_shared<ConnectionStart>();
        self->m_shared->connections[provider] = start;
        // Held only while the start runs: a failed start forgets itself there
        // for the sessions that remain, and the shared state, with its
        // conversations, goes with the last model once the start has ended.
        std::shared_ptr<AppShared> shared = self->m_shared;
        std::exception_ptr failure;
        try {
            auto starting = self->m_services->agentClient.start(*self, provider);
            co_await std::move(starting);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            if (const auto entry = shared->connections.find(provider);
                entry != shared->connections.end() && entry->second == start)
                shared->connections.erase(entry);
            if (self) {
                self->connection(provider).close();
                self->m_log->record(std::string(title(provider)) + " helper could not start: "
                                        + errorDescription(failure),
                                    LogCategory::app);
            }
        }
        start->finish(failure);
    }
    if (!start->finished())
        co_await qCoro(start.get(), &ConnectionStart::done);
    if (start->error())
        std::rethrow_exception(start->error());
}

void AppModel::childExited(Provider provider, const std::string &reason)
{
    m_shared->connections.erase(provider);
    m_log->record(std::string(title(provider)) + " helper exited: " + reason, LogCategory::app);
    for (const auto &runtime : conversations()) {
        if (runtime->record().provider != provider)
            continue;
        const bool busy = runtime->busy();
        if (busy)
            markCutShort(runtime->id(), CutShortMark::Reason::error, reason, m_services->clock.now());
        runtime->setInterrupted(runtime->interrupted() || busy);
        runtime->setError(reason);
        runtime->setTurnID(std::nullopt);
        runtime->setActiveCommands({});
        runtime->setClaudeActivity({});
        runtime->setApprovals({});
        runtime->setConnection("Disconnected");
        runtime->closedCodexRequestIDs.clear();
        runtime->setCodexRetry(std::nullopt);
        for (const OutgoingMessage &message : std::vector<OutgoingMessage>(runtime->outgoing()))
            if (message.state == OutgoingMessage::State::sending || message.state == OutgoingMessage::State::accepted)
                runtime->delivery(message.id, OutgoingMessage::State::unknown);
    }
    refreshActivityHold();
}

} // namespace quorl
