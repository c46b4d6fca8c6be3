#include "app/agents/connection_start.h"
#include "app/agents/message_dispatch.h"
#include "app/app_log.h"
#include "app/app_settings.h"
#include "app/conversations/conversation_runtime.h"
#include "app/lifecycle_hooks.h"
#include "app/model/app_shared.h"
#include "app/recent_projects.h"
#include "app_model_fixture.h"
#include "conversations/conversation_local_store.h"
#include "core/conversations/conversation_repository.h"
#include "core/json/state_json.h"
#include "core/quorl_error.h"
#include "core/text/utf8_text.h"
#include "support/run_task.h"
#include "support/wait_until.h"
#include "workspace/terminal_session.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class AppModelSessions : public ::testing::Test, protected testing::AppModelFixture {};

TEST_F(AppModelSessions, FindsOneSessionPerFolderHoweverThePathIsWritten)
{
    const fs::path project = makeProject("site");
    auto root = makeRoot();
    AppModel *opened = root->openSession(project);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(root->openSession(project / ".." / "site"), opened);
    EXPECT_EQ(root->session(fs::path(project.string() + "/")), opened);
    EXPECT_EQ(root->shared().sessions().size(), 1u);

    EXPECT_EQ(root->openSession(home / "missing"), nullptr);
    EXPECT_EQ(root->issue(), "The project folder " + (home / "missing").string() + " no longer exists.");
    EXPECT_EQ(root->shared().sessions().size(), 1u);

    opened->openProject(project);
    EXPECT_EQ(root->issue(), "The project folder " + (home / "missing").string() + " no longer exists.");
    EXPECT_EQ(opened->issue(), std::nullopt);
    root->shared().dirtyGovernanceEditors.insert(QUuid::createUuid());
    EXPECT_EQ(root->openSession(makeProject("other")), nullptr);
    EXPECT_EQ(root->issue(),
              "An edit to a pattern or principle has not saved; resolve it on its page before switching projects.");
    EXPECT_EQ(root->shared().sessions().size(), 1u);
}

TEST_F(AppModelSessions, AProjectReachedThroughALinkIsOneSessionUnderItsRealPath)
{
    const fs::path project = fs::weakly_canonical(makeProject("site"));
    fs::create_directory_symlink(project, home / "site-link");
    auto root = makeRoot();
    AppModel *opened = root->openSession(home / "site-link");
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->project(), project);
    EXPECT_EQ(root->openSession(project), opened);
    EXPECT_EQ(root->session(home / "site-link" / ".." / "site-link" / ""), opened);
    EXPECT_EQ(root->shared().sessions().size(), 1u);
    // Opened the other way round in a window's own session, it is the same.
    opened->openProject(home / "site-link");
    EXPECT_EQ(opened->project(), project);
    EXPECT_EQ(root->shared().sessions().size(), 1u);
    // The workspace file and the recent projects name it once, by its real
    // path.
    const JSONValue workspace = JSONValue::decode(read(state / "workspace.json"));
    std::vector<std::string> windows;
    for (const JSONValue &window : workspace["projects"].array())
        windows.push_back(window["project"].string().value_or(""));
    EXPECT_EQ(windows, std::vector<std::string>{project.string()});
    testing::runTask(root->recentProjectsSettled());
    std::vector<std::string> recent;
    for (const RecentProject &entry : root->shared().recentProjects())
        recent.push_back(entry.path);
    EXPECT_EQ(recent, std::vector<std::string>{project.string()});
}

// A folder named in bytes that are not UTF-8 opens as its bytes; the saved
// workspace and the recent projects, which are UTF-8 text, cannot hold it,
// and their failures say why in a sentence rather than in the JSON
// library's words. After a restart nothing stands in for it.
TEST_F(AppModelSessions, AFolderNotNamedInUTF8OpensAndTheListsOfProjectsSayWhyTheyCannotKeepIt)
{
    const fs::path project = makeProject("caf\xe9");
    const std::string why = "The name or text \"" + replacingInvalidUTF8(project.string())
                            + "\" holds bytes that are not UTF-8 (shown as \uFFFD), and Quorl writes it only as "
                              "UTF-8 text; rename the folder or file so named.";
    {
        auto root = makeRoot();
        AppModel *opened = root->openSession(project);
        ASSERT_NE(opened, nullptr);
        testing::runTask(opened->recordSettled());
        EXPECT_EQ(opened->project(), project);
        EXPECT_NE(opened->record(), nullptr);
        EXPECT_EQ(root->issue(), "Workspace selection could not be saved: " + why);
        testing::runTask(root->recentProjectsSettled());
        EXPECT_EQ(root->shared().recentProjectsIssue(), "Recent projects could not be saved: recent-projects.json: " + why);
        ASSERT_EQ(root->shared().recentProjects().size(), 1u);
        EXPECT_EQ(root->shared().recentProjects().front().path, project.string());
    }
    auto restarted = makeRoot();
    EXPECT_TRUE(restarted->shared().sessions().empty());
    EXPECT_EQ(restarted->project(), std::nullopt);
    EXPECT_EQ(restarted->issue(), std::nullopt);
}

TEST_F(AppModelSessions, AsksForTheProjectSheetByTheNameInTheProjectSettingsFile)
{
    struct Case {
        std::optional<std::string> settings;
        bool asks;
        std::optional<std::string> issue;
    };
    const std::vector<Case> cases{
        {std::nullopt, true, std::nullopt},
        {R"({"name": "Site", "name": ""})", false, std::nullopt},
        {R"({"name": "", "projectName": "Old"})", true, std::nullopt},
        {R"({"name": 7})", true, std::nullopt},
        {"{", false, "The project's settings could not be read: Expected a key at byte 1 of the settings file."},
        {"[]", false, "The project's settings could not be read: Project settings must be a JSON object."},
    };
    int index = 0;
    for (const Case &testCase : cases) {
        const fs::path project = makeProject("site" + std::to_string(index++));
        if (testCase.settings)
            write(project / ".quorl" / "project.json", *testCase.settings);
        auto root = makeRoot();
        AppModel *session = root->openSession(project);
        ASSERT_NE(session, nullptr);
        // The file is read off the main thread: nothing is decided before
        // the opening hands the main thread back.
        EXPECT_FALSE(session->pendingProjectSheet());
        EXPECT_FALSE(session->issue());
        ASSERT_TRUE(testing::waitUntil([session] { return !session->projectSetupTask.isActive(); }));
        EXPECT_EQ(session->pendingProjectSheet(), testCase.asks) << testCase.settings.value_or("no file");
        // The knowledge refresh that follows meets the same file, so its
        // sentence replaces the opening's; both are in the log.
        const std::string logged = root->log().tail(AppLog::memoryLines);
        if (testCase.issue) {
            EXPECT_NE(logged.find("Issue: " + *testCase.issue), std::string::npos) << logged;
            EXPECT_TRUE(session->issue()->starts_with("The project's settings file .quorl/project.json could not be "
                                                      "read, so Quorl wrote no agent knowledge into this project; "))
                << *testCase.settings;
        } else {
            EXPECT_EQ(logged.find("Issue: The project's settings could not be read"), std::string::npos) << logged;
        }
    }
}

TEST_F(AppModelSessions, ASettingsReadOvertakenByTheSessionDecidesNothing)
{
    // The sheet put away before the read of a nameless project ends.
    const fs::path nameless = makeProject("nameless");
    auto root = makeRoot();
    AppModel *session = root->openSession(nameless);
    ASSERT_NE(session, nullptr);
    session->setPendingProjectSheet(false);
    ASSERT_TRUE(testing::waitUntil([session] { return !session->projectSetupTask.isActive(); }));
    EXPECT_FALSE(session->pendingProjectSheet()) << "the read opened the sheet put away after it began";

    // The session moved to a named project before the read of an
    // unreadable one ended: neither its sentence nor its sheet follows.
    const fs::path unreadable = makeProject("unreadable");
    write(unreadable / ".quorl" / "project.json", "{");
    const fs::path named = makeProject("named");
    write(named / ".quorl" / "project.json", R"({"name": "Named"})");
    auto other = makeRoot();
    AppModel *moving = other->openSession(unreadable);
    ASSERT_NE(moving, nullptr);
    moving->openProject(named);
    ASSERT_EQ(moving->project(), std::optional<fs::path>(named));
    ASSERT_TRUE(testing::waitUntil([moving] { return !moving->projectSetupTask.isActive(); }));
    EXPECT_FALSE(moving->pendingProjectSheet());
    const std::string logged = other->log().tail(AppLog::memoryLines);
    EXPECT_EQ(logged.find("The project's settings could not be read"), std::string::npos) << logged;

    // A new project asks for its sheet as it opens, before the read ends:
    // the file it could not read is still said. The knowledge refresh meets
    // the same file and may say its own sentence first or after, so the log
    // is where the opening's sentence is looked for.
    auto third = makeRoot();
    AppModel *asking = third->openSession(unreadable);
    ASSERT_NE(asking, nullptr);
    asking->setPendingProjectSheet(true);
    ASSERT_TRUE(testing::waitUntil([asking] { return !asking->projectSetupTask.isActive(); }));
    const std::string said = third->log().tail(AppLog::memoryLines);
    EXPECT_NE(said.find("Issue: The project's settings could not be read: "), std::string::npos) << said;
}

TEST_F(AppModelSessions, CreatesConversationsAtTheFrontWithTheRoleDefaults)
{
    const fs::path project = makeProject("site");
    saveConversation(project.string(), "Older");
    AppSettings settings;
    settings.set({"sonnet", "low", "default"}, ConversationRole::adhoc);
    settings.set({"opus", "high", "acceptEdits"}, ConversationRole::developer);
    settings.write(state);
    auto root = makeRoot();
    AppModel &session = *root->openSession(project);

    session.newConversation();
    const auto made = root->conversations().front();
    EXPECT_EQ(made->record().title, "New conversation");
    EXPECT_EQ(made->record().project, project.string());
    EXPECT_EQ(made->model(), "sonnet");
    EXPECT_EQ(made->permissionMode(), "default");
    EXPECT_EQ(session.selection(), made->id());
    EXPECT_EQ(session.section(), WorkspaceSection::conversations);
    EXPECT_TRUE(made->localStateChanged);

    const fs::path worktree = makeProject("site-worktree");
    auto role = session.createRoleConversation(ConversationRole::developer, std::nullopt, worktree, std::nullopt);
    ASSERT_NE(role, nullptr);
    EXPECT_TRUE(client.dispatches.empty());
    session.sendOpening(*role, "Build it.");
    EXPECT_EQ(root->conversations().front(), role);
    EXPECT_EQ(role->record().workflowProject, project.string());
    EXPECT_EQ(role->record().project, worktree.string());
    EXPECT_EQ(role->model(), "opus");
    ASSERT_EQ(client.dispatches.size(), 1u);
    EXPECT_EQ(client.dispatches.front().request.text, "Build it.");
    EXPECT_EQ(client.dispatches.front().request.permissionMode, "acceptEdits");
    // The opening is the program's words, not the person's draft.
    EXPECT_EQ(client.dispatches.front().request.sender(), std::optional<std::string>("Quorl"));
    EXPECT_FALSE(client.dispatches.front().request.restoreDraftOnFailure());
    EXPECT_EQ(session.projectConversations().size(), 3u);

    const auto saved = ConversationRepository(state / "quorl.sqlite").all();
    EXPECT_EQ(saved.size(), 3u);
}

TEST_F(AppModelSessions, RefusesRoleConversationsWithoutStorage)
{
    // A folder where the list's file belongs: nothing can open it.
    fs::create_directories(state / "quorl.sqlite");
    auto root = makeRoot();
    EXPECT_EQ(root->repository(), nullptr);
    ASSERT_EQ(root->shared().startUpProblems().size(), 1u);
    EXPECT_EQ(root->createRoleConversation(ConversationRole::developer, std::nullopt, home, std::nullopt), nullptr);
    EXPECT_EQ(root->issue(), "Native conversation storage is unavailable.");
    EXPECT_THROW(root->persist(ConversationRuntime(Conversation::create(Provider::claude, "/p", clock.now()), clock)),
                 QuorlError);
}

TEST_F(AppModelSessions, AFailedActivitySaveIsShownOnTheConversationAndTheNewDateKept)
{
    // A folder where the list's file belongs: nothing can open it.
    fs::create_directories(state / "quorl.sqlite");
    auto root = makeRoot();
    auto runtime = std::make_shared<ConversationRuntime>(Conversation::create(Provider::claude, "/p", clock.now()), clock);
    root->shared().setConversations({runtime});
    const Date at = clock.now() + std::chrono::seconds(5);
    root->noteActivity(*runtime, at, true);
    EXPECT_EQ(runtime->activitySaveError(), "Last activity could not be saved: Native conversation storage is unavailable.");
    EXPECT_EQ(runtime->record().lastActivity, at);
}

TEST_F(AppModelSessions, SelectingAnotherProjectsConversationMovesToItsProjectPath)
{
    const fs::path first = makeProject("first");
    const fs::path second = makeProject("second");
    Conversation other = Conversation::create(Provider::claude, second.string(), clock.now());
    other.workflowProject = (home / "workflow").string();
    ConversationRepository(state / "quorl.sqlite").save(other);
    auto root = makeRoot();
    AppModel &session = *root->openSession(first);
    session.select(other.id);
    EXPECT_EQ(session.project(), second);
    EXPECT_EQ(session.selected()->id(), other.id);
}

TEST_F(AppModelSessions, EachSessionHasItsOwnEngineAndQueueThatStopWithIt)
{
    struct Engine final : EngineHooks {
        QCoro::Task<JSONValue> call(AgentToolCall) override { co_return JSONValue(); }
        void start() override { ++starts; }
        void stop() override { ++*stops; }
        std::size_t runningGateTasks() const override { return gates; }
        std::size_t runningSurfaceTasks() const override { return 0; }
        QCoro::Task<std::vector<Finding>> runSetupChecks(std::set<SetupPart>) override { co_return {}; }
        void recordTokens(const TokenCount &, const QUuid &, Date) override {}
        std::shared_ptr<int> stops = std::make_shared<int>(0);
        int starts = 0;
        std::size_t gates = 0;
    };
    struct Queue final : QueueHooks {
        void stop() override { ++*stops; }
        void poke() override {}
        std::shared_ptr<int> stops = std::make_shared<int>(0);
    };
    struct Wiring final : LifecycleWiring {
        std::vector<Engine *> engines;
        std::shared_ptr<int> queueStops = std::make_shared<int>(0);
        std::shared_ptr<EngineHooks> makeEngine(AppModel &) override
        {
            auto made = std::make_unique<Engine>();
            engines.push_back(made.get());
            return made;
        }
        std::shared_ptr<QueueHooks> makeQueue(AppModel &, EngineHooks &) override
        {
            auto made = std::make_unique<Queue>();
            made->stops = queueStops;
            return made;
        }
    } wiring;
    const fs::path first = makeProject("first");
    const fs::path second = makeProject("second");
    const Conversation there = saveConversation(second.string(), "There");
    auto withWiring = std::make_shared<AppServices>(*services());
    withWiring->lifecycle = &wiring;
    AppModel root(codex, claude, withWiring, state, true, true, true, std::nullopt);
    testing::runTask(root.openSession(first)->recordSettled());
    AppModel &two = *root.openSession(second);
    testing::runTask(two.recordSettled());
    ASSERT_NE(two.agentTools(), nullptr);
    ASSERT_NE(two.queue(), nullptr);
    EXPECT_EQ(wiring.engines.back()->starts, 1);

    EXPECT_EQ(two.closeDecision(), ProjectCloseDecision{});
    root.runtime(there.id)->setTurnID("turn");
    wiring.engines.back()->gates = 2;
    EXPECT_EQ(two.closeDecision(), (ProjectCloseDecision{ProjectCloseDecision::Kind::askFirst, 1, 2}));
    two.stopAgents();
    EXPECT_EQ(two.closeDecision(), ProjectCloseDecision{});
    EXPECT_EQ(two.queue(), nullptr);
    EXPECT_EQ(*wiring.queueStops, 1);
    testing::waitUntil([&] { return !client.interrupts.empty(); });
    EXPECT_EQ(client.interrupts, std::vector<QUuid>{there.id});

    const std::shared_ptr<int> engineStops = wiring.engines.back()->stops;
    root.closeSession(two);
    EXPECT_EQ(*engineStops, 1);
    EXPECT_EQ(root.shared().sessions().size(), 1u);
}

TEST_F(AppModelSessions, StartsOneBackEndOnceForConcurrentCallers)
{
    client.startFailure = "The helper is missing.";
    auto root = makeRoot(false);
    std::vector<std::string> outcomes;
    auto attempt = [&]() -> QCoro::Task<void> {
        try {
            co_await root->connect(Provider::claude);
            outcomes.push_back("ok");
        } catch (const QuorlError &error) {
            outcomes.push_back(error.message());
        }
    };
    testing::runTask([&]() -> QCoro::Task<void> {
        auto first = attempt();
        auto second = attempt();
        co_await std::move(first);
        co_await std::move(second);
    }());
    EXPECT_EQ(outcomes, (std::vector<std::string>{"The helper is missing.", "The helper is missing."}));
    EXPECT_EQ(client.starts.size(), 1u);
    EXPECT_EQ(claude.closes, 1);
    EXPECT_TRUE(root->shared().connections.empty());
    EXPECT_NE(root->log().tail(5).find("Claude helper could not start: The helper is missing."), std::string::npos);

    client.startFailure.reset();
    testing::runTask(root->connect(Provider::claude));
    testing::runTask(root->connect(Provider::claude));
    EXPECT_EQ(client.starts.size(), 2u);
    root->childExited(Provider::claude, "signal 9");
    testing::runTask(root->connect(Provider::claude));
    EXPECT_EQ(client.starts.size(), 3u);
}

TEST_F(AppModelSessions, HoldsTheSystemAwakeOnceWhileAnyConversationWorks)
{
    const Conversation first = saveConversation("/work/a", "First");
    const Conversation second = saveConversation("/work/a", "Second");
    auto root = makeRoot(false);
    root->refreshActivityHold();
    EXPECT_EQ(activity.begun, 0);
    root->runtime(first.id)->setTurnID("t1");
    root->refreshActivityHold();
    root->runtime(second.id)->setTurnID("t2");
    root->refreshActivityHold();
    EXPECT_EQ(activity.begun, 1);
    EXPECT_EQ(*activity.alive, 1);
    EXPECT_EQ(activity.reason, "Quorl is running agent conversations");
    root->runtime(first.id)->setTurnID(std::nullopt);
    root->runtime(second.id)->setTurnID(std::nullopt);
    root->refreshActivityHold();
    EXPECT_EQ(*activity.alive, 0);
}

TEST_F(AppModelSessions, ShutdownSavesMarksFlushesAndClosesInOrder)
{
    const fs::path project = makeProject("site");
    const Conversation working = saveConversation(project.string(), "Working");
    const Conversation idle = saveConversation(project.string(), "Idle");
    arguments = {"quorl", "--project", project.string()};
    auto root = makeRoot();
    ASSERT_EQ(root->shared().sessions().size(), 1u);
    AppModel &session = *root->shared().sessions().front();
    session.startTerminal();
    ASSERT_NE(session.terminal(), nullptr);
    const auto terminal = session.terminal();
    EXPECT_TRUE(root->hasRunningWork());

    root->runtime(working.id)->setTurnID("turn");
    root->refreshActivityHold();
    root->runtime(idle.id)->setDraft("unsent words");
    root->markCutShort(idle.id, CutShortMark::Reason::limit, std::nullopt, clock.now());
    root->scheduleLimitResume(root->runtime(idle.id), clock.now() + 1h);

    root->shutdown();

    EXPECT_TRUE(root->shared().terminating);
    EXPECT_TRUE(root->shared().limitResumeTimers.empty());
    const CutShortMarks marks = CutShortStore(state / "cut-short.json").read().marks;
    EXPECT_EQ(marks.at(working.id).reason, CutShortMark::Reason::restart);
    EXPECT_EQ(marks.at(idle.id).reason, CutShortMark::Reason::limit);
    EXPECT_EQ(ConversationLocalStore(state).read(idle.id)->draft, "unsent words");
    EXPECT_EQ(codex.closes, 1);
    EXPECT_EQ(claude.closes, 1);
    EXPECT_EQ(*activity.alive, 0);
    EXPECT_TRUE(testing::waitUntil([&] { return !terminal->running(); }));

    // Windows closing while quitting leave the saved workspace as it was.
    root->closeSession(session);
    const auto saved = ConversationLocalStore(state).readWorkspace();
    ASSERT_EQ(saved->projects.size(), 1u);
    EXPECT_EQ(saved->projects.front().project, project.string());
    clock.advance(2h);
    EXPECT_TRUE(client.dispatches.empty());
}

// A message whose agent has not answered yet when Quorl quits must not keep
// its conversation and transcript alive after the model is gone; once Quorl
// quits, nothing more goes out and no agent starts.
TEST_F(AppModelSessions, AMessageLeftWaitingAtQuitKeepsNoConversationAndNothingGoesOutAfter)
{
    const fs::path project = makeProject("site");
    const Conversation saved = saveConversation(project.string(), "Waiting");
    claude.hold = std::make_shared<ConnectionStart>();
    auto root = makeRoot(false);
    std::shared_ptr<ConversationRuntime> runtime = root->runtime(saved.id);
    ASSERT_TRUE(runtime);
    const std::weak_ptr<ConversationRuntime> weak = runtime;
    const auto message = [&](const std::string &id) {
        DispatchRequest request("Hello", PersonMessage{true, false});
        request.id = id;
        request.permissionMode = runtime->permissionMode();
        return request;
    };
    const std::shared_ptr<ConnectionStart> sent = dispatchMessage(*root, *runtime, message("FIRST"));
    ASSERT_TRUE(testing::waitUntil([&] { return claude.requests.size() == 1; }));
    EXPECT_FALSE(sent->finished());

    root->shutdown();
    EXPECT_THROW(testing::runTask(root->connect(Provider::claude)), QuorlError);
    EXPECT_TRUE(dispatchMessage(*root, *runtime, message("SECOND"))->finished());
    EXPECT_EQ(runtime->outgoing().size(), 1u);
    EXPECT_EQ(client.starts.size(), 1u);

    root.reset();
    runtime.reset();
    EXPECT_TRUE(weak.expired());
    // The agent's late answer finds neither the model nor the conversation.
    claude.hold->finish(nullptr);
    EXPECT_TRUE(testing::waitUntil([&] { return sent->finished(); }));
    EXPECT_EQ(claude.requests.size(), 1u);
}

TEST_F(AppModelSessions, RunsCodeBlocksInTerminalsOfTheirOwn)
{
    const fs::path project = makeProject("site");
    const Conversation saved = saveConversation(project.string(), "Code");
    auto root = makeRoot(false);
    auto runtime = root->runtime(saved.id);

    root->runCode("echo hi", *runtime, true);
    EXPECT_EQ(runtime->notice(), "Sample terminal run · no process started.\necho hi");
    EXPECT_TRUE(root->shared().codeRunSessions().empty());

    root->runCode(std::string("echo a\0b", 8), *runtime, false);
    ASSERT_TRUE(runtime->notice());
    EXPECT_TRUE(runtime->notice()->starts_with("Could not run in a terminal: "));
    EXPECT_TRUE(root->shared().terminalSessions.empty());

    const std::string longLine = "echo " + std::string(80, 'x') + "\necho done";
    root->runCode(longLine, *runtime, false);
    ASSERT_EQ(root->shared().codeRunSessions().size(), 1u);
    const auto terminal = root->shared().codeRunSessions().front();
    EXPECT_EQ(terminal->title(), longLine.substr(0, 60));
    EXPECT_EQ(root->shared().terminalSessions.at(uppercaseUUID(terminal->id())), terminal);
    ASSERT_EQ(root->shared().windows.size(), 1u);
    EXPECT_EQ(root->shared().windows.front()->title(), "Quorl — " + longLine.substr(0, 60));

    root->reopenCodeTerminal(terminal);
    EXPECT_EQ(root->shared().windows.size(), 1u);
    EXPECT_EQ(root->shared().windows.front()->timesShown(), 2);
    root->closeCodeTerminal(terminal);
    EXPECT_TRUE(root->shared().windows.empty());
    terminal->stop();

    // Counted as a person reads them: an emoji that is the 60th character
    // stays whole, where 60 UTF-16 units kept half of it.
    const std::string head = "echo " + std::string(54, 'x') + "\U0001F600";
    root->runCode(head + " done", *runtime, false);
    const auto emoji = root->shared().codeRunSessions().back();
    EXPECT_EQ(emoji->title(), head);
    root->closeCodeTerminal(emoji);
    emoji->stop();
}

} // namespace
} // namespace quorl
