#include "lifecycle/engine/lifecycle_engine.h"

#include "app/model/app_model.h"
#include "app/conversations/conversation_runtime.h"
#include "app/detached_task.h"
#include "app/setup_checks_run.h"
#include "core/json/valid_text.h"
#include "core/quorl_error.h"
#include "core/text/utf8_text.h"
#include "lifecycle/engine/engine_task.h"
#include "lifecycle/engine/environments/housekeeping_pass.h"
#include "lifecycle/engine/lifecycle_slots.h"
#include "lifecycle/engine/environments/services_monitor.h"
#include "lifecycle/engine/stretches/stretch_keeping.h"
#include "lifecycle/engine/tools/tool_catalogue.h"
#include "record/project_store.h"
#include "record/uuid_text.h"
#include "workspace/worktree_operations.h"

#include <algorithm>

namespace quorl {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view appGone = "Quorl cannot answer a tool call without its app.";

// The bridge sends the saved conversation's own role and subject; a claim
// that differs from them is not taken on trust.
void checkClaim(const Conversation &saved, ConversationRole role, const std::optional<ConversationAbout> &about)
{
    if (saved.role != role)
        throw QuorlError("Quorl has this conversation as " + LifecycleEngine::title(saved.role, true) + ", not "
                         + LifecycleEngine::title(role, true) + ".");
    std::optional<std::pair<std::string, std::optional<QUuid>>> savedSubject;
    if (saved.subject)
        savedSubject = std::pair{saved.subject->kind, uuidFromText(saved.subject->id)};
    std::optional<std::pair<std::string, std::optional<QUuid>>> claimedSubject;
    if (about)
        claimedSubject = std::pair{std::string(rawValue(about->kind)), std::optional<QUuid>(about->id)};
    if (savedSubject != claimedSubject)
        throw QuorlError("Quorl has this conversation about another subject.");
}

} // namespace

// Several calls may arrive before the first has made the row: whichever
// loses the race to create it finds the winner's row and uses that.
QCoro::Task<RoleConversation> LifecycleEngine::roleConversationRow(std::shared_ptr<ProjectStore> store, QUuid id,
                                                                   ConversationRole role,
                                                                   std::optional<ConversationAbout> about)
{
    if (auto found = co_await store->fetch<RoleConversation>(id))
        co_return std::move(*found);
    std::exception_ptr creation;
    try {
        auto opened = store->perform([id, role, about](StoreSession &session) {
            return openConversation(session, id, role, about, Provider::claude, std::nullopt);
        });
        co_return co_await std::move(opened);
    } catch (...) {
        creation = std::current_exception();
    }
    if (auto found = co_await store->fetch<RoleConversation>(id))
        co_return std::move(*found);
    std::rethrow_exception(creation);
}

LifecycleEngine::LifecycleEngine(std::shared_ptr<ProjectStore> store, const fs::path &project, AppModel *model,
                                 WorkspaceWorktrees &worktrees, FreeDiskKB freeDiskKB,
                                 std::shared_ptr<EngineWork> carried)
    : m_store(std::move(store), m_open), m_project(worktree_operations::standardized(project)), m_model(model),
      m_worktrees(worktrees), m_stretches(std::make_unique<IdleStretchKeeping>()), m_freeDiskKB(std::move(freeDiskKB)),
      m_carried(carried ? std::move(carried) : std::make_shared<EngineWork>())
{
}

LifecycleEngine::~LifecycleEngine()
{
    *m_open = false;
    // The timer's wait holds the session's clock, which may go after us.
    if (m_housekeepingTask)
        m_housekeepingTask->cancel();
    if (const auto monitor = m_servicesMonitor.lock())
        monitor->unwatch(*this);
}

AppModel *LifecycleEngine::model() const
{
    return m_model.data();
}

AppModel &LifecycleEngine::app(std::string_view withoutApp) const
{
    if (!isOpen())
        throw QuorlError(std::string(recordClosedSentence));
    if (!m_model)
        throw QuorlError(std::string(withoutApp));
    return *m_model;
}

void LifecycleEngine::recordTokens(const TokenCount &tokens, const QUuid &conversation, Date at)
{
    m_stretches->record(tokens, conversation, at);
}

void LifecycleEngine::setStretches(std::unique_ptr<StretchKeeping> stretches)
{
    m_stretches = std::move(stretches);
}

std::shared_ptr<LifecycleEngine> LifecycleEngine::held()
{
    return std::static_pointer_cast<LifecycleEngine>(shared_from_this());
}

std::shared_ptr<const LifecycleEngine> LifecycleEngine::held() const
{
    return std::static_pointer_cast<const LifecycleEngine>(shared_from_this());
}

ConversationRole LifecycleEngine::role(const std::optional<std::string> &text)
{
    if (!text)
        return ConversationRole::adhoc;
    if (const auto role = conversationRoleFromRawValue(*text))
        return *role;
    throw QuorlError("\u2018" + *text + "\u2019 is not a Quorl role.");
}

std::string LifecycleEngine::title(ConversationRole role, bool article)
{
    static const std::map<ConversationRole, std::string> titles{
        {ConversationRole::projectManager, "project manager"}, {ConversationRole::planner, "planner"},
        {ConversationRole::coordinator, "coordinator"},        {ConversationRole::developer, "developer"},
        {ConversationRole::patternChecker, "pattern checker"}, {ConversationRole::retro, "retro"},
        {ConversationRole::releaseAgent, "release agent"},     {ConversationRole::adhoc, "ad hoc"},
    };
    const std::string &word = titles.at(role);
    if (!article)
        return word;
    return (std::string("aeiou").find(word.front()) != std::string::npos ? "an " : "a ") + word;
}

QCoro::Task<JSONValue> LifecycleEngine::call(AgentToolCall call)
{
    if (!ToolCatalogue::names().contains(call.tool))
        throw QuorlError("Quorl has no tool named " + call.tool + ".");
    const ConversationRole claimed = role(call.role);
    const auto row = ToolCatalogue::permissions().find(call.tool);
    if (row != ToolCatalogue::permissions().end() && !row->second.roles.contains(claimed))
        throw QuorlError("Only " + row->second.who + " may call " + call.tool + "; this is " + title(claimed, true)
                         + " conversation.");
    // A key the tool does not take is refused before anything is looked
    // up, so that a misspelt argument is never silently left out.
    ToolArguments arguments = ToolArguments::ofCall(call.tool, call.arguments);
    // Held for the whole call: whatever the handler awaits, the engine it
    // runs in is there when it resumes.
    const std::shared_ptr<LifecycleEngine> self = held();
    const LifecycleCaller resolved = co_await caller(call, claimed);
    if (!isOpen())
        throw QuorlError(std::string(recordClosedSentence));
    // Plain statements: GCC 12 mishandles a co_await inside a conditional
    // expression.
    JSONValue result;
    // What a handler answers quotes the record, whose rows may hold bytes
    // that are no UTF-8 when written by hand: such an answer could not be
    // written to the agent, which was then told of a JSON writer's fault
    // instead of its result, or, for a refusal, was never answered.
    try {
        if (call.tool == "start_planning")
            result = co_await startPlanning(resolved, std::move(arguments));
        else
            result = co_await perform(call.tool, resolved, std::move(arguments));
    } catch (const QuorlError &refusal) {
        throw QuorlError(replacingInvalidUTF8(refusal.message()));
    }
    result = withValidText(std::move(result));
    if (!isOpen())
        co_return result;
    m_stretches->reloadSoon();
    AppModel *model = m_model.data();
    // The setup tools rerun the checks themselves.
    if (model && claimed == ConversationRole::projectManager && !ToolCatalogue::setupTools().contains(call.tool)
        && model->record() == m_store)
        startDetached(model->refreshProjectSetup({}), model->sharedLog());
    if (model && model->queue())
        model->queue()->poke();
    co_return result;
}

QCoro::Task<LifecycleCaller> LifecycleEngine::caller(AgentToolCall call, ConversationRole role)
{
    const auto id = uuidFromText(call.conversationId);
    if (!id)
        throw QuorlError("The calling conversation\u2019s id " + call.conversationId + " is not a record id.");
    std::optional<ConversationAbout> about;
    if (call.subject) {
        const auto kind = fromRawValue<ConversationAboutKind>(call.subject->kind);
        if (!kind)
            throw QuorlError("This conversation is about a " + call.subject->kind
                             + "; the record knows items, stories and epics.");
        const auto subjectID = uuidFromText(call.subject->id);
        if (!subjectID)
            throw QuorlError("This conversation\u2019s subject " + call.subject->id + " is not a record id.");
        about = ConversationAbout{*kind, *subjectID};
    }
    // Without the session nothing tells whether the conversation is this
    // project's, so nothing is answered.
    AppModel *model = m_model.data();
    if (!model)
        throw QuorlError(std::string(appGone));
    const std::shared_ptr<ConversationRuntime> runtime = firstRuntime(*id);
    if (!runtime)
        throw QuorlError("Quorl does not know the conversation " + call.conversationId + ".");
    const Conversation &saved = runtime->record();
    const std::string &folder = saved.workflowProject.value_or(saved.project);
    if (worktree_operations::standardized(fs::path(folder)) != m_project.string())
        throw QuorlError("This conversation belongs to " + folder + ", not the open project " + m_project.string()
                         + ". Open its project in Quorl to use its record.");
    checkClaim(saved, role, about);
    const std::optional<fs::path> cwd = fs::path(saved.project);

    const EngineRecord store = m_store;
    const RoleConversation row = co_await roleConversationRow(store, *id, role, about);
    if (row.role != role)
        throw QuorlError("The record has this conversation as " + title(row.role, true) + ", not "
                         + title(role, true) + ".");
    if (row.aboutID != (about ? std::optional<QUuid>(about->id) : std::nullopt))
        throw QuorlError("The record has this conversation about another subject.");
    if (m_model)
        if (const auto watched = firstRuntime(*id))
            m_stretches->watch(watched);
    co_return LifecycleCaller{*id, role, about, cwd};
}

std::shared_ptr<ConversationRuntime> LifecycleEngine::firstRuntime(const QUuid &id) const
{
    AppModel *model = m_model.data();
    if (!model)
        return nullptr;
    for (const auto &runtime : model->conversations())
        if (runtime->id() == id)
            return runtime;
    return nullptr;
}

QCoro::Task<std::vector<Finding>> LifecycleEngine::runSetupChecks(std::set<SetupPart> requested)
{
    return quorl::runSetupChecks(m_model, m_store, m_project, m_governance, std::move(requested));
}

LifecycleSlots &LifecycleEngine::testSlots(const QUuid &test)
{
    auto &slots = m_testSlots[test];
    if (!slots)
        slots = std::make_unique<LifecycleSlots>();
    return *slots;
}

void LifecycleEngine::track(std::map<QUuid, std::shared_ptr<EngineTask>> &tasks, const QUuid &key,
                            std::shared_ptr<EngineTask> task)
{
    m_carried->add(task);
    tasks[key] = std::move(task);
}

void LifecycleEngine::trackGateTask(const QUuid &gateRun, std::shared_ptr<EngineTask> task)
{
    track(m_gateTasks, gateRun, std::move(task));
}

void LifecycleEngine::trackReleaseBeginning(const QUuid &release, std::shared_ptr<EngineTask> task)
{
    track(m_releaseBeginnings, release, std::move(task));
}

std::shared_ptr<EngineTask> LifecycleEngine::gateTask(const QUuid &gateRun) const
{
    const auto found = m_gateTasks.find(gateRun);
    return found == m_gateTasks.end() ? nullptr : found->second;
}

namespace {

std::size_t countRunning(const std::map<QUuid, std::shared_ptr<EngineTask>> &tasks)
{
    return std::size_t(std::count_if(tasks.begin(), tasks.end(), [](const auto &entry) {
        return !entry.second->hasEnded();
    }));
}

} // namespace

std::size_t LifecycleEngine::runningGateTasks() const
{
    return countRunning(m_gateTasks);
}

// A chain's entry lives exactly as long as it has work queued.
std::size_t LifecycleEngine::runningSurfaceTasks() const
{
    return m_surfaceTasks.size();
}

void LifecycleEngine::start()
{
    m_stretches->start();
    if (const auto monitor = m_servicesMonitor.lock())
        monitor->watch(*this);
    startHeld(held(), settleAfterEarlierWork(m_carried->running()), m_model ? m_model->sharedLog() : nullptr);
    if (m_model && m_model->runsQueue())
        scheduleHousekeeping(3600, 15);
}

// The earlier engines were asked to stop their work; the runs that work
// owns are its own to finish, so settling waits until it has.
QCoro::Task<void> LifecycleEngine::settleAfterEarlierWork(std::vector<std::shared_ptr<EngineTask>> earlier)
{
    for (const auto &task : earlier)
        co_await task->ended();
    try {
        co_await settleRunsCutShort();
    } catch (...) {
        if (AppModel *model = m_model.data())
            model->setIssue("Runs cut short by the last stop could not be settled: "
                            + errorDescription(std::current_exception()));
    }
}

// The record is closed to the work still running from here on, and the
// session out of its reach: each such step ends saying the record closed.
void LifecycleEngine::stop()
{
    *m_open = false;
    m_stopping.cancel();
    m_model = nullptr;
    m_stretches->stop();
    if (const auto monitor = m_servicesMonitor.lock())
        monitor->unwatch(*this);
    if (m_housekeepingTask) {
        m_housekeepingTask->cancel();
        m_housekeepingTask.reset();
    }
    for (auto *tasks : {&m_gateTasks, &m_releaseBeginnings})
        for (const auto &[key, task] : *tasks)
            task->cancel();
    // Cancelling a chain's latest piece cancels every piece before it.
    for (const auto &[surface, chain] : m_surfaceTasks)
        chain.latest->cancel();
}

} // namespace quorl
