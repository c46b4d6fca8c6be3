#include "app_model_fixture.h"

#include "app/agents/connection_start.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_shared.h"
#include "core/conversations/conversation_repository.h"
#include "core/processes/background_work.h"
#include "core/processes/serial_executor.h"
#include "core/quorl_error.h"
#include "record/built_records.h"
#include "record/database/project_identity.h"
#include "record/project_store.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QTimer>

#include <fstream>
#include <sstream>

namespace quorl::testing {

QCoro::Task<JSONValue> ScriptedConnection::request(std::string method, JSONValue params, Duration, CancellationToken)
{
    requests.emplace_back(method, params);
    if (const std::shared_ptr<ConnectionStart> held = hold; held && !held->finished())
        co_await qCoro(held.get(), &ConnectionStart::done);
    if (!answer)
        throw QuorlError("No answer was scripted.");
    co_return answer(method, params);
}

QCoro::Task<void> RecordingAgentClient::start(AppModel &, Provider provider)
{
    starts.push_back(provider);
    // One turn of the event loop, as a child's handshake takes, so that
    // callers arriving meanwhile find the start under way.
    QTimer turn;
    turn.setSingleShot(true);
    turn.start(0);
    co_await turn;
    if (startFailure)
        throw QuorlError(*startFailure);
    co_return;
}

QCoro::Task<JSONValue> RecordingAgentClient::claudeRequest(AppModel &, RPCIncomingRequest)
{
    co_return JSONValue();
}

std::shared_ptr<ConnectionStart> RecordingAgentClient::dispatchInput(AppModel &model, ConversationRuntime &runtime,
                                                                     DispatchRequest request)
{
    dispatches.push_back({runtime.id(), request});
    model.clearCutShort(runtime.id());
    if (onDispatch)
        onDispatch(runtime, request);
    auto end = std::make_shared<ConnectionStart>();
    if (!holdDispatches)
        end->finish(nullptr);
    ends.push_back(end);
    return end;
}

QCoro::Task<void> RecordingAgentClient::refresh(AppModel &, ConversationRuntime &, bool explicitReload)
{
    ++refreshes;
    explicitReloads.push_back(explicitReload);
    co_return;
}

QCoro::Task<void> RecordingAgentClient::interruptCurrentWork(AppModel &, ConversationRuntime &runtime)
{
    interrupts.push_back(runtime.id());
    co_return;
}

std::map<std::string, std::string> RecordingAgentClient::environment(const AppModel &model) const
{
    return {{"HOME", model.services().home.string()}, {"PATH", "/usr/bin:/bin"}};
}

std::unique_ptr<SystemActivity::Hold> CountingActivity::begin(const std::string &given)
{
    class Counted final : public Hold {
    public:
        explicit Counted(std::shared_ptr<int> alive) : m_alive(std::move(alive)) { ++*m_alive; }
        ~Counted() override { --*m_alive; }

    private:
        std::shared_ptr<int> m_alive;
    };
    ++begun;
    reason = given;
    return std::make_unique<Counted>(alive);
}

AppModelFixture::AppModelFixture()
    : home(temporary.path().toStdString()), state(home / "state")
{
    environment["HOME"] = home.string();
}

AppModelFixture::~AppModelFixture()
{
    // Work that ends may resume a coroutine that hands out more, hence the
    // few rounds; a scan's git listing runs on a thread of its own, and would
    // otherwise resume in a later case, on this fixture's clock.
    for (int round = 0; round < 3; ++round) {
        waitForBackgroundThreads(std::chrono::seconds(10));
        SerialExecutor::finishJobsInFlight(std::chrono::seconds(10));
        QCoreApplication::processEvents();
    }
}

std::shared_ptr<const AppServices> AppModelFixture::services()
{
    auto made = std::make_shared<AppServices>(clock, client, hub, activity, watching);
    made->environment = environment;
    made->arguments = arguments;
    made->home = home;
    made->browserDesktop = browserDesktop;
    made->notifications = notifications;
    made->presence = presence;
    made->applications = applications;
    made->chooseFolder = chooseFolder;
    made->chooseNewProjectFolder = chooseNewProjectFolder;
    made->governanceUpdates = governanceUpdates;
    made->governance = governance;
    made->claudeRefusesFullAccess = claudeRefusesFullAccess;
    return made;
}

std::unique_ptr<AppModel> AppModelFixture::makeRoot(bool restoreProject, bool persistLocalState,
                                                    std::optional<std::filesystem::path> stateDirectory)
{
    if (!stateDirectory && !environment.contains(AppModel::stateDirectoryVariable))
        stateDirectory = state;
    return std::make_unique<AppModel>(codex, claude, services(), stateDirectory, restoreProject, true,
                                      persistLocalState, std::nullopt);
}

std::shared_ptr<ProjectStore> AppModelFixture::settledRecord(AppModel &session)
{
    runTask(session.recordSettled());
    return session.record();
}

Conversation AppModelFixture::saveConversation(const std::string &project, const std::string &title)
{
    ConversationRepository repository(state / "quorl.sqlite");
    Conversation conversation = Conversation::create(Provider::claude, project, clock.now());
    conversation.title = title;
    repository.save(conversation);
    return conversation;
}

std::shared_ptr<ConversationRuntime> AppModelFixture::listConversation(AppModel &model, const std::string &title,
                                                                      const std::string &project,
                                                                      std::optional<std::string> workflowProject)
{
    Conversation record = Conversation::create(Provider::claude, project, clock.now());
    record.title = title;
    record.workflowProject = std::move(workflowProject);
    auto runtime = std::make_shared<ConversationRuntime>(record, clock);
    RuntimeList all = model.conversations();
    all.push_back(runtime);
    model.shared().setConversations(std::move(all));
    return runtime;
}

std::filesystem::path AppModelFixture::makeFolder(const std::string &name) const
{
    const std::filesystem::path folder = home / name;
    std::filesystem::create_directories(folder);
    return folder;
}

std::filesystem::path AppModelFixture::makeProject(const std::string &name) const
{
    const std::filesystem::path folder = makeFolder(name);
    // The record a session would make, copied from one built once: building
    // its schema step by step is most of a sanitized session's opening.
    std::filesystem::create_directories(folder);
    placeCurrentRecord(ProjectStore::databaseURL(state, ProjectIdentity::ensure(folder)));
    return folder;
}

std::string AppModelFixture::read(const std::filesystem::path &file) const
{
    std::ifstream stream(file);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

void AppModelFixture::write(const std::filesystem::path &file, const std::string &text) const
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

void AppModelFixture::signIn(const std::filesystem::path &file, const std::string &email) const
{
    write(file, R"({"oauthAccount": {"emailAddress": ")" + email + R"("}})");
}

void replaceRecentProjects(AppModel &model, std::vector<RecentProject> entries)
{
    runTask(model.recentProjectsSettled());
    model.shared().setRecentProjects(std::move(entries));
}

} // namespace quorl::testing
