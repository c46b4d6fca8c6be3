#include "app/conversations/conversation_runtime.h"
#include "app/model/app_shared.h"
#include "conversations/lifecycle/lifecycle_time.h"
#include "core/conversations/conversation_repository.h"
#include "core/files/file_access.h"
#include "environment_closing_fixture.h"
#include "git_in_folder.h"
#include "record/setup/environment.h"
#include "record/setup/service.h"
#include "record/setup/surface.h"
#include "record/types/item.h"
#include "record/types/show.h"
#include "support/failure_of.h"
#include "support/wait_until.h"
#include "workspace/terminal_session.h"

#include <functional>
#include <sstream>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;

std::string variableLine(const std::string &variables, const std::string &name)
{
    std::istringstream lines(variables);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(name + "="))
            return line.substr(name.size() + 1);
    return "(absent)";
}

TEST_F(EnvironmentClosingTest, AWorktreeStopsWhatItStartedThenGoesAndSaysWhatCameBack)
{
    environment["ANTHROPIC_API_KEY"] = "sk-billing";
    environment["GIT_DIR"] = "/elsewhere/.git";
    const fs::path seen = places / "seen";
    settings("{\"quorl\": {\"stopCommand\": \"" + traced("stack") + "; env > '" + seen.string() + "'\"}}");
    openEngine();
    const Environment made = storyEnvironment("Add login");
    const QUuid storyID = *made.inUseByID;
    const QUuid developer = runTask(store().insert(conversationRecord())).id;
    const Surface phone = runTask(store().insert(Surface("Phone", SurfaceKind::phone, "device-phone", 1, std::nullopt,
                                                         traced("surface"), false, std::nullopt, std::nullopt)));
    Show shown = showRecord(storyID, phone.id, developer, "The login form");
    shown.commitSHA = "c0ffee1";
    runTask(store().insert(std::move(shown)));
    Service web = serviceRecord("web");
    web.cwd = made.path;
    web.environmentID = made.id;
    web.stopCommand = traced("service");
    runTask(store().insert(std::move(web)));
    runningTerminal(made.path, "server");

    const EnvironmentClosure closure = close(made);

    EXPECT_EQ(trace(), (std::vector<std::string>{"surface", "service", "stack"}));
    const std::string variables = readWholeFile(seen);
    EXPECT_EQ(variableLine(variables, "QUORL_ENV_INDEX"), "1");
    EXPECT_EQ(variableLine(variables, "QUORL_ENV_PATH"), made.path);
    EXPECT_EQ(variableLine(variables, "QUORL_ENV_BRANCH"), *made.branch);
    EXPECT_FALSE(holds(variables, "GIT_")) << variables;
    EXPECT_FALSE(holds(variables, "ANTHROPIC_API_KEY")) << variables;
    EXPECT_TRUE(fs::exists(stopLog(made)));

    EXPECT_EQ(closure.index, 1);
    EXPECT_EQ(closure.removed,
              (std::vector<std::string>{"services stopped: web", "stack stopped", "worktree", "env files"}));
    EXPECT_EQ(closure.left, std::vector<std::string>{"A terminal is still running: server"});
    ASSERT_TRUE(closure.diskReturnedKB);
    EXPECT_GT(*closure.diskReturnedKB, 0);
    EXPECT_TRUE(closure.closed);
    const std::string disk = LifecycleTime::disk(*closure.diskReturnedKB);
    const std::string took = "services stopped: web, stack stopped, worktree, env files \u00b7 " + disk + " returned";

    const Environment after = stored(made);
    EXPECT_EQ(after.status, EnvironmentStatus::removed);
    EXPECT_EQ(after.diskReturnedKB, closure.diskReturnedKB);
    EXPECT_TRUE(after.closedAt);
    const std::vector<Event> closed = events(made.id, EventKind::environmentClosed);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].detail, took + " \u00b7 left: A terminal is still running: server");
    EXPECT_FALSE(fs::exists(made.path));
    EXPECT_FALSE(holds(git(project, {"worktree", "list"}), made.path));
    EXPECT_EQ(git(project, {"branch", "--list", *made.branch}), *made.branch);

    ASSERT_EQ(closure.findings.size(), 2u);
    EXPECT_EQ(closure.findings[0].what, "Closed environment 1: " + took);
    EXPECT_EQ(closure.findings[0].why, "Its story is merged.");
    EXPECT_EQ(closure.findings[0].where, made.path);
    EXPECT_EQ(closure.findings[0].status, FindingStatus::done);
    EXPECT_EQ(closure.findings[0].kind, FindingKind::cleanup);
    EXPECT_EQ(closure.findings[1].what, "Environment 1 left A terminal is still running: server");
    EXPECT_EQ(closure.findings[1].why, "Closing the environment did not take it; it still costs disk or a port.");
    EXPECT_EQ(closure.findings[1].status, FindingStatus::open);
    EXPECT_EQ(findings(), closure.findings);
}

// Quorl's own files in a worktree (the copied .env, CLAUDE.md's foundation
// block, its skills) never count: a fresh worktree above closes.
TEST_F(EnvironmentClosingTest, AWorktreeHoldingUncommittedWorkIsKeptWithOneFinding)
{
    settings("{\"quorl\": {\"stopCommand\": \"" + traced("stack") + "\"}}");
    openEngine();
    struct Case {
        std::string name;
        std::function<void(const fs::path &)> change;
    };
    const std::vector<Case> cases{
        {"an edited file", [](const fs::path &at) { writeFileAtomically(at / "README.md", "# Changed\n"); }},
        {"an untracked file", [](const fs::path &at) { writeFileAtomically(at / "notes" / "todo.txt", "later\n"); }},
        {"a staged file",
         [](const fs::path &at) {
             writeFileAtomically(at / "login.js", "login();\n");
             gitIn(at, {"add", "login.js"});
         }},
        {"a line of one's own in CLAUDE.md",
         [](const fs::path &at) {
             writeFileAtomically(at / "CLAUDE.md", readWholeFile(at / "CLAUDE.md") + "\nRun make lint first.\n");
         }},
        {"a skill of one's own",
         [](const fs::path &at) {
             writeFileAtomically(at / ".claude" / "skills" / "mine" / "SKILL.md", "---\nname: mine\n---\nMine.\n");
         }},
        {"an env file of one's own that git ignores",
         [](const fs::path &at) {
             const fs::path exclude = gitIn(at, {"rev-parse", "--path-format=absolute", "--git-path", "info/exclude"});
             writeFileAtomically(exclude, ".env*\n");
             writeFileAtomically(at / ".env.staging", "TOKEN=mine\n");
         }},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const Environment made = storyEnvironment("Add " + test.name);
        test.change(made.path);
        const std::string what = "Environment " + std::to_string(made.index)
                                 + " holds uncommitted work; its worktree is kept";

        const EnvironmentClosure first = close(made);
        EXPECT_FALSE(first.closed);
        EXPECT_EQ(first.removed, std::vector<std::string>{"stack stopped"});
        EXPECT_EQ(first.left, std::vector<std::string>{"uncommitted work in " + made.path});
        EXPECT_EQ(first.diskReturnedKB, std::nullopt);
        ASSERT_EQ(first.findings.size(), 1u);
        EXPECT_EQ(first.findings[0].what, what);
        EXPECT_EQ(first.findings[0].why,
                  "Closing would delete it. Commit or discard the changes in " + made.path + ", then close it again.");
        EXPECT_EQ(first.findings[0].where, made.path);
        EXPECT_EQ(first.findings[0].status, FindingStatus::open);
        EXPECT_EQ(stored(made).status, EnvironmentStatus::up);
        EXPECT_TRUE(fs::exists(made.path));
        EXPECT_TRUE(events(made.id, EventKind::environmentClosed).empty());

        const EnvironmentClosure again = close(made);
        EXPECT_FALSE(again.closed);
        EXPECT_TRUE(again.findings.empty());
        const std::vector<Finding> noted = findings();
        EXPECT_EQ(std::count_if(noted.begin(), noted.end(), [&](const Finding &finding) { return finding.what == what; }),
                  1);
    }

    // The isolation proof's throwaway environments have no user and close
    // whatever they hold.
    const Environment throwaway = create("proof-1", std::string("story/proof-1")).environment;
    writeFileAtomically(fs::path(throwaway.path) / "scratch.txt", "x\n");
    EXPECT_TRUE(close(throwaway, true).closed);
    EXPECT_FALSE(fs::exists(throwaway.path));
}

TEST_F(EnvironmentClosingTest, AFailingStopCommandKeepsTheEnvironmentAndIsNotedOnce)
{
    settings("{\"quorl\": {\"stopCommand\": \"echo stuck; exit 2\"}}");
    openEngine();
    const Environment made = storyEnvironment("Add login");
    const std::string what = "The stop command failed in environment 1; its worktree is kept";

    const EnvironmentClosure first = close(made);
    EXPECT_FALSE(first.closed);
    EXPECT_EQ(first.left, std::vector<std::string>{what});
    EXPECT_EQ(first.diskReturnedKB, std::nullopt);
    ASSERT_EQ(first.findings.size(), 1u);
    EXPECT_EQ(first.findings[0].what, what);
    EXPECT_EQ(first.findings[0].why,
              "A stack left running holds its port block; log at " + stopLog(made).string() + ".");
    EXPECT_TRUE(holds(readWholeFile(stopLog(made)), "stuck"));
    EXPECT_EQ(stored(made).status, EnvironmentStatus::up);
    EXPECT_TRUE(fs::exists(made.path));

    const EnvironmentClosure again = close(made);
    EXPECT_FALSE(again.closed);
    EXPECT_EQ(again.left, std::vector<std::string>{what});
    EXPECT_TRUE(again.findings.empty());
    EXPECT_EQ(findings().size(), 1u);
}

TEST_F(EnvironmentClosingTest, TheCheckoutIsOnlyFreedAndAClosedOneIsRefused)
{
    settings("{\"quorl\": {\"stopCommand\": \"" + traced("stack") + "\"}}");
    openEngine();
    const Item item = story("Add login");
    Environment checkout = environmentRecord(0, project.string());
    checkout.mode = EnvironmentMode::checkout;
    checkout.inUseByKind = EnvironmentUserKind::item;
    checkout.inUseByID = item.id;
    checkout = runTask(store().insert(std::move(checkout)));

    EnvironmentClosure freed;
    freed.index = 0;
    freed.removed = {"the project checkout, freed"};
    EXPECT_EQ(close(checkout), freed);
    const Environment after = stored(checkout);
    EXPECT_EQ(after.status, EnvironmentStatus::up);
    EXPECT_EQ(after.inUseByKind, std::nullopt);
    EXPECT_EQ(after.inUseByID, std::nullopt);
    EXPECT_TRUE(findings().empty());
    EXPECT_TRUE(trace().empty());

    const Environment made = storyEnvironment("Add basket");
    ASSERT_TRUE(close(made).closed);
    const std::size_t before = findings().size();
    const std::string sentence = "Environment " + std::to_string(made.index) + " is already closed.";
    EXPECT_EQ(failureOf([&] { close(made); }), sentence);

    const std::optional<EnvironmentClosure> afterWork = runTask(engine().closeEnvironmentAfterWork(
        made, "Its story is merged.", {EventSubjectKind::story, item.id}, std::string("abc1234")));
    EXPECT_EQ(afterWork, std::nullopt);
    const std::vector<Event> warnings = events(item.id, EventKind::warning);
    ASSERT_EQ(warnings.size(), 1u);
    const std::string what = "Environment " + std::to_string(made.index) + " could not be closed";
    EXPECT_EQ(warnings[0].detail, what + ": " + sentence);
    EXPECT_EQ(warnings[0].commitSHA, "abc1234");
    const std::vector<Finding> noted = findings();
    ASSERT_EQ(noted.size(), before + 1);
    EXPECT_EQ(noted.back().what, what);
    EXPECT_EQ(noted.back().why, sentence);
    EXPECT_EQ(noted.back().where, made.path);
}

// The hourly housekeeping and the end of a release can close one
// environment at the same moment: the second waits for the first, runs
// nothing again and is no failure.
TEST_F(EnvironmentClosingTest, ASecondCloseWhileOneRunsWaitsForItAndDoesNothingOfItsOwn)
{
    settings("{\"quorl\": {\"stopCommand\": \"" + traced("stack") + "\"}}");
    openEngine();
    const Item item = story("Add login");
    const Environment made = storyEnvironment("Add basket");

    auto first = engine().closeEnvironment(made, "Its story is merged.", false);
    auto second = engine().closeEnvironmentAfterWork(made, "Its release is out.", {EventSubjectKind::story, item.id},
                                                     std::nullopt);
    const EnvironmentClosure closed = runTask(std::move(first));
    const std::optional<EnvironmentClosure> waited = runTask(std::move(second));

    EXPECT_TRUE(closed.closed);
    ASSERT_EQ(closed.findings.size(), 1u);
    EXPECT_EQ(closed.findings[0].why, "Its story is merged.");
    ASSERT_TRUE(waited);
    EnvironmentClosure nothing;
    nothing.index = made.index;
    EXPECT_EQ(*waited, nothing);
    EXPECT_EQ(trace(), std::vector<std::string>{"stack"});
    EXPECT_EQ(stored(made).status, EnvironmentStatus::removed);
    EXPECT_TRUE(events(item.id, EventKind::warning).empty());
    EXPECT_EQ(findings(), closed.findings);
    EXPECT_EQ(events(made.id, EventKind::environmentClosed).size(), 1u);

    // Once the first has ended, closing again is refused as before.
    EXPECT_EQ(failureOf([&] { close(made); }), "Environment " + std::to_string(made.index) + " is already closed.");
}

TEST_F(EnvironmentClosingTest, AWorktreeAlreadyGoneRunsNothingAndAQuietCloseNotesOnlyWhatIsLeft)
{
    settings("{\"quorl\": {\"stopCommand\": \"" + traced("stack") + "\"}}");
    openEngine();
    const Environment gone = storyEnvironment("Add login");
    fs::remove_all(gone.path);

    const EnvironmentClosure closure = close(gone);
    EXPECT_TRUE(closure.closed);
    EXPECT_TRUE(closure.removed.empty());
    EXPECT_EQ(closure.diskReturnedKB, std::nullopt);
    ASSERT_EQ(closure.findings.size(), 1u);
    EXPECT_EQ(closure.findings[0].what, "Closed environment 1: nothing to remove");
    EXPECT_TRUE(trace().empty());
    EXPECT_FALSE(holds(git(project, {"worktree", "list"}), gone.path));

    const Environment quiet = storyEnvironment("Add basket");
    runningTerminal(fs::path(quiet.path) / ".claude", "watcher");
    const EnvironmentClosure closing = close(quiet, true, "Isolation proof is done.");
    EXPECT_TRUE(closing.closed);
    ASSERT_EQ(closing.findings.size(), 1u);
    EXPECT_EQ(closing.findings[0].what, "Environment " + std::to_string(quiet.index)
                                            + " left A terminal is still running: watcher");
    EXPECT_EQ(closing.findings[0].status, FindingStatus::open);
}

TEST_F(EnvironmentClosingTest, ADroppedItemsEnvironmentsCloseLowestFirstAndItsEpicsStays)
{
    openEngine();
    const Epic epic = startedEpic("Checkout");
    const Item item = story("Add login", epic.id);
    const Environment first = storyEnvironment("Add login", item.id);
    const Environment second = storyEnvironment("Add login again", item.id);
    Environment epics = storyEnvironment("Checkout epic");
    epics.inUseByKind = EnvironmentUserKind::epic;
    epics.inUseByID = epic.id;
    epics = runTask(store().update(epics));

    runTask(engine().dropped(item.id));

    EXPECT_EQ(stored(first).status, EnvironmentStatus::removed);
    EXPECT_EQ(stored(second).status, EnvironmentStatus::removed);
    EXPECT_EQ(stored(epics).status, EnvironmentStatus::up);
    const std::vector<Finding> noted = findings();
    ASSERT_EQ(noted.size(), 2u);
    EXPECT_TRUE(noted[0].what.starts_with("Closed environment 1: ")) << noted[0].what;
    EXPECT_TRUE(noted[1].what.starts_with("Closed environment 2: ")) << noted[1].what;
    EXPECT_EQ(noted[0].why, "Its item was dropped.");
}

TEST_F(EnvironmentClosingTest, LeftoversNameWhatRunsInsideTheFolderOnce)
{
    const fs::path root = places / "shop-s-1";
    for (const fs::path &folder : {root / "app", places / "shop-s-12"})
        fs::create_directories(folder);
    Conversation busy = Conversation::create(Provider::claude, root.string(), clock.now());
    busy.title = "Add login";
    Conversation idle = Conversation::create(Provider::claude, (root / "app").string(), clock.now());
    idle.title = "Idle";
    Conversation elsewhere = Conversation::create(Provider::claude, (places / "shop-s-12").string(), clock.now());
    elsewhere.title = "Neighbour";
    ConversationRepository repository(state / "quorl.sqlite");
    for (const Conversation &conversation : {busy, idle, elsewhere})
        repository.save(conversation);
    openEngine();
    for (const auto &[conversation, tasks] :
         std::vector<std::pair<Conversation, std::map<std::string, std::string>>>{
             {busy, {{"t1", "watch"}, {"t2", "build"}}}, {idle, {}}, {elsewhere, {{"t3", "serve"}}}}) {
        const auto live = runtime(conversation);
        ASSERT_TRUE(live) << conversation.title;
        ClaudeActivity activity;
        activity.tasks = tasks;
        live->setClaudeActivity(activity);
    }
    runningTerminal(root / "app", "server");
    runningTerminal(root, "server");
    runningTerminal(places / "shop-s-12", "neighbour");
    runningTerminal(root, "done");
    terminals.back()->stop();
    ASSERT_TRUE(waitUntil([&] { return !terminals.back()->running(); }));

    EXPECT_EQ(engine().leftovers(root / ""),
              (std::vector<std::string>{"A terminal is still running: server",
                                        "\u2018Add login\u2019 still runs background work: build, watch"}));
}

} // namespace
} // namespace quorl::testing
