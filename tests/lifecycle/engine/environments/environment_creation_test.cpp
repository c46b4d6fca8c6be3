#include "core/files/file_access.h"
#include "lifecycle/engine/project_commands.h"
#include "pick_up_fixture.h"
#include "record/operations/environment_operations.h"
#include "record/types/epic.h"
#include "record/types/item.h"
#include "support/failure_of.h"

#include <fstream>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;

class EnvironmentCreationTest : public PickUpTest {
protected:
    fs::path logs() const { return store().url().parent_path() / "logs"; }
    void close(const Environment &environment)
    {
        const QUuid id = environment.id;
        runTask(store().perform([id](StoreSession &session) { closeEnvironment(session, id, std::nullopt, "done"); }));
    }
};

TEST_F(EnvironmentCreationTest, TakesTheLowestFreeIndexAndGivesTheWorktreeItsFilesAndKnowledge)
{
    openEngine();
    runTask(session->refreshProjectSetup());
    // Opening writes the project's own knowledge; an environment's goes
    // into its worktree and leaves the project's checkout as it was.
    const auto projectClaude = [&]() -> std::optional<std::string> {
        return fs::exists(project / "CLAUDE.md") ? std::optional(readWholeFile(project / "CLAUDE.md")) : std::nullopt;
    };
    const std::optional<std::string> claudeBefore = projectClaude();
    const CreatedEnvironment first = create("one");
    create("two");
    create("three");
    close(environments()[1]);
    const CreatedEnvironment again = create("four");

    EXPECT_EQ(first.environment.index, 1);
    EXPECT_EQ(again.environment.index, 2);
    EXPECT_EQ(again.environment.status, EnvironmentStatus::up);
    EXPECT_EQ(again.environment.mode, EnvironmentMode::worktree);
    EXPECT_EQ(again.environment.setupLogPath, std::nullopt);
    EXPECT_EQ(again.environment.setupAt, std::nullopt);
    EXPECT_EQ(again.setup, std::nullopt);
    const fs::path folder = again.environment.path;
    EXPECT_EQ(folder, project.parent_path() / "project-four");
    EXPECT_EQ(readWholeFile(folder / ".env"), "SECRET=1\n");
    const std::string claude = readWholeFile(folder / "CLAUDE.md");
    EXPECT_TRUE(claude.starts_with("<!-- quorl:foundation")) << claude;
    EXPECT_NE(claude.find("What this project is and what sets it apart are in README.md"), std::string::npos);
    EXPECT_TRUE(fs::exists(folder / ".claude" / "skills" / "quorl-developer" / "SKILL.md"));
    EXPECT_EQ(projectClaude(), claudeBefore);
}

TEST_F(EnvironmentCreationTest, ABuildersWholeCommitLeavesQuorlsFilesOutAndItsBranchMergesIntoTheEpic)
{
    openEngine();
    const CreatedEnvironment epic = create("epic-shop", "epic/shop");
    const CreatedEnvironment story = create("shop-cart", "story/shop-cart");
    const fs::path folder = story.environment.path;
    writeFileAtomically(folder / "cart.txt", "cart\n");
    git(folder, {"add", "-A"});
    git(folder, {"commit", "-q", "-m", "Add the cart"});

    EXPECT_EQ(git(folder, {"show", "--name-only", "--format=", "HEAD"}), "cart.txt");
    EXPECT_TRUE(fs::exists(folder / "CLAUDE.md"));
    EXPECT_TRUE(fs::exists(folder / ".claude" / "skills" / "quorl-developer" / "SKILL.md"));
    const WorkspaceWorktrees::MergeOutcome merged
        = runTask(engine().worktrees().mergeStory("story/shop-cart", "epic/shop", epic.environment.path));
    EXPECT_EQ(merged.kind, WorkspaceWorktrees::MergeOutcome::Kind::merged);
    EXPECT_EQ(readWholeFile(fs::path(epic.environment.path) / "cart.txt"), "cart\n");
    // The person's own checkout still shows what it has not committed.
    writeFileAtomically(project / "CLAUDE.md", "Mine\n");
    const std::string status = git(project, {"status", "--porcelain", "--untracked-files=all"});
    EXPECT_TRUE(holds(status, "?? CLAUDE.md")) << status;
    EXPECT_TRUE(holds(status, "?? .env")) << status;
}

TEST_F(EnvironmentCreationTest, TheSetupCommandSeesItsEnvironmentAloneAndItsReportWins)
{
    environment["ANTHROPIC_API_KEY"] = "sk-billing";
    environment["GIT_TRACE_QUORL"] = "1";
    settings(R"({"quorl": {"setupCommand": "env > seen.txt; echo QUORL_PORTS=4100-4109; echo QUORL_STACK=web",
                 "portBase": 3000, "portStride": 10}})");
    openEngine();
    const CreatedEnvironment created = create("shop-setup", "story/shop-setup");

    const Environment &made = created.environment;
    ASSERT_TRUE(created.setup);
    EXPECT_EQ(created.setup->status, 0);
    EXPECT_EQ(made.ports, "4100-4109");
    EXPECT_EQ(made.stack, "web");
    EXPECT_EQ(made.simulator, std::nullopt);
    EXPECT_TRUE(made.setupAt);
    EXPECT_EQ(made.setupLogPath, (logs() / "setup-1-shop-setup.log").string());
    EXPECT_EQ(made.branch, "story/shop-setup");
    EXPECT_EQ(git(made.path, {"branch", "--show-current"}), "story/shop-setup");
    const std::string seen = readWholeFile(fs::path(made.path) / "seen.txt");
    EXPECT_NE(seen.find("QUORL_ENV_INDEX=1\n"), std::string::npos);
    EXPECT_NE(seen.find("QUORL_ENV_PORTS=3010-3019\n"), std::string::npos);
    EXPECT_NE(seen.find("QUORL_ENV_BRANCH=story/shop-setup\n"), std::string::npos);
    EXPECT_EQ(seen.find("GIT_"), std::string::npos);
    EXPECT_EQ(seen.find("ANTHROPIC_API_KEY"), std::string::npos);

    // The same index and slug again: the old report in the reused log
    // must not stand for a run that reported nothing.
    git(project, {"worktree", "remove", "--force", made.path});
    close(made);
    settings(R"({"quorl": {"setupCommand": "true", "portBase": 3000, "portStride": 10}})");
    const CreatedEnvironment again = create("shop-setup");
    EXPECT_EQ(again.environment.index, 1);
    EXPECT_EQ(again.environment.setupLogPath, made.setupLogPath);
    EXPECT_EQ(again.environment.ports, "3010-3019");
    EXPECT_EQ(again.environment.stack, std::nullopt);
    EXPECT_NE(readWholeFile(logs() / "setup-1-shop-setup.log").find("QUORL_PORTS=4100-4109"), std::string::npos);
}

TEST_F(EnvironmentCreationTest, OnlyTheLastMebibyteOfAChattySetupIsReadForItsReport)
{
    // A report line more than 1 MiB before the end is not read; the one at
    // the end is.
    settings(R"({"quorl": {"setupCommand": "echo QUORL_STACK=early; head -c 2097152 /dev/zero | tr '\\000' x | fold -w 99; echo; echo QUORL_PORTS=4200-4209",
                 "portBase": 3000, "portStride": 10}})");
    openEngine();
    const CreatedEnvironment created = create("chatty");
    ASSERT_TRUE(created.setup);
    EXPECT_EQ(created.setup->status, 0);
    EXPECT_EQ(created.environment.ports, "4200-4209");
    EXPECT_EQ(created.environment.stack, std::nullopt);
    EXPECT_GT(fs::file_size(*created.environment.setupLogPath), 2u * 1024 * 1024);
}

TEST_F(EnvironmentCreationTest, AFailedSetupStillLeavesTheEnvironmentUpWithoutItsTime)
{
    settings(R"({"quorl": {"setupCommand": "echo broken; exit 3"}})");
    openEngine();
    const CreatedEnvironment created = create("failing");
    ASSERT_TRUE(created.setup);
    EXPECT_EQ(created.setup->status, 3);
    EXPECT_EQ(created.environment.status, EnvironmentStatus::up);
    EXPECT_EQ(created.environment.setupAt, std::nullopt);
    EXPECT_EQ(created.environment.setupLogPath, (logs() / "setup-1-failing.log").string());
    EXPECT_EQ(created.environment.ports, std::nullopt);
}

TEST_F(EnvironmentCreationTest, ARunnerThatCannotRunTheSetupFreesTheIndexAndTheWorktree)
{
    settings(R"({"quorl": {"setupCommand": "true"}})");
    openEngine();
    // The logs folder cannot be made where a file stands.
    writeFileAtomically(logs(), "in the way");
    EXPECT_ANY_THROW(create("stuck"));

    const std::vector<Environment> all = environments();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].status, EnvironmentStatus::removed);
    EXPECT_FALSE(fs::exists(all[0].path));
    fs::remove(logs());
    EXPECT_EQ(create("stuck").environment.index, 1);
}

TEST_F(EnvironmentCreationTest, AWorktreeThatCannotBeMadeMarksTheRecordRemoved)
{
    openEngine();
    fs::create_directories(project.parent_path() / "project-taken");
    writeFileAtomically(project.parent_path() / "project-taken" / "mine.txt", "kept");
    EXPECT_ANY_THROW(create("taken", "story/taken"));
    const std::vector<Environment> all = environments();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].status, EnvironmentStatus::removed);
    EXPECT_EQ(readWholeFile(project.parent_path() / "project-taken" / "mine.txt"), "kept");
}

TEST_F(EnvironmentCreationTest, APortBlockPastTheLastPortIsRefusedBeforeTheRowIsWritten)
{
    settings(R"({"quorl": {"portBase": 60000, "portStride": 1000}})");
    openEngine();
    for (int index = 1; index <= 5; ++index)
        runTask(store().perform([](StoreSession &session) {
            return insertEnvironment(session, environmentRecord(0, "/tmp/elsewhere"));
        }));

    EXPECT_EQ(failureOf([&] { create("crowded"); }),
              "Environment 6 would take ports up to 66999, past 65535. Lower quorl.portBase or quorl.portStride in "
              ".quorl/project.json.");
    EXPECT_EQ(environments().size(), 5u);
    EXPECT_FALSE(fs::exists(project.parent_path() / "project-crowded"));
}

TEST_F(EnvironmentCreationTest, TheRecordedEnvironmentOfAnEpicOrItemIsFoundWhateverItsStatus)
{
    openEngine();
    const CreatedEnvironment created = create("looked-up");
    close(created.environment);
    Epic epic = epicRecord("Accounts");
    EXPECT_EQ(runTask(engine().environment(epic)), std::nullopt);
    epic.environmentID = created.environment.id;
    const std::optional<Environment> found = runTask(engine().environment(epic));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->status, EnvironmentStatus::removed);
    Item item = itemRecord("Sign in");
    item.environmentID = QUuid::createUuid();
    EXPECT_EQ(runTask(engine().environment(item)), std::nullopt);
}

} // namespace
} // namespace quorl::testing
