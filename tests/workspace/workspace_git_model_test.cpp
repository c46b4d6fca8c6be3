#include "workspace/workspace_git_model.h"

#include "core/notification_hub.h"
#include "core/quorl_error.h"
#include "governance/governance_notifications.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::runTask;

WorkspaceGit::Commit commitNumber(std::int64_t number)
{
    std::string id = std::to_string(number);
    id.insert(0, 40 - id.size(), '0');
    return {id, "Author", "2026-01-01T00:00:00+00:00", "", "", "Commit " + std::to_string(number), ""};
}

// Canned answers in place of git: a history of `commits` commits, and a
// record of what the model asked.
struct FakeGit {
    WorkspaceGit::Snapshot snapshot;
    std::int64_t commits = 0;
    std::vector<std::int64_t> limits;
    std::optional<std::string> snapshotFailure;
    std::optional<std::string> historyFailure;
    std::optional<std::string> commitFailure;
    std::set<std::string> committedSelection;
    std::function<void()> duringCommit;
    int initialized = 0;

    WorkspaceGitModel::Operations operations()
    {
        WorkspaceGitModel::Operations operations;
        operations.snapshot = [this](fs::path) -> QCoro::Task<WorkspaceGit::Snapshot> {
            if (snapshotFailure)
                throw QuorlError(*snapshotFailure);
            // A copy: QCoro moves from an lvalue handed to co_return.
            co_return WorkspaceGit::Snapshot(snapshot);
        };
        operations.history = [this](fs::path, std::int64_t skip,
                                    std::int64_t limit) -> QCoro::Task<std::vector<WorkspaceGit::Commit>> {
            limits.push_back(limit);
            if (historyFailure)
                throw QuorlError(*historyFailure);
            std::vector<WorkspaceGit::Commit> page;
            for (std::int64_t index = skip; index < std::min(commits, skip + limit); ++index)
                page.push_back(commitNumber(index));
            co_return page;
        };
        operations.prepare = [](fs::path, std::set<std::string> selected,
                                std::string message) -> QCoro::Task<WorkspaceGit::Review> {
            co_return WorkspaceGit::Review{"review", "/repo", {selected.begin(), selected.end()}, message, "seal"};
        };
        operations.commit = [this](WorkspaceGit::Review, fs::path,
                                   std::set<std::string> selected) -> QCoro::Task<std::string> {
            committedSelection = selected;
            if (duringCommit)
                duringCommit();
            if (commitFailure)
                throw QuorlError(*commitFailure);
            ++commits;
            co_return std::string("0123456789abcdef0123456789abcdef01234567");
        };
        operations.initialize = [this](fs::path) -> QCoro::Task<void> {
            ++initialized;
            snapshot.root = "/repo";
            co_return;
        };
        return operations;
    }
};

class WorkspaceGitModelTest : public ::testing::Test {
protected:
    NotificationHub hub;
    FakeGit fake;
    int saved = 0;
    NotificationHub::Subscription savedSubscription =
        hub.subscribe(governanceSavedNotification, [this](QObject *) { ++saved; });

    void SetUp() override
    {
        fake.snapshot.root = "/repo";
        fake.snapshot.branch = "main";
        fake.snapshot.categories = {{"principles", "Principles", "docs", true},
                                    {"claude", "CLAUDE.md", "CLAUDE.md", false}};
        fake.snapshot.changes = {{"CLAUDE.md", " M", std::nullopt},
                                 {"docs/a.md", " M", std::nullopt},
                                 {"docs/b.md", "??", std::nullopt},
                                 {"docsx/a.md", " M", std::nullopt},
                                 {"src/main.cpp", "M ", std::nullopt}};
    }
    std::shared_ptr<WorkspaceGitModel> model() { return WorkspaceGitModel::create("/repo", hub, fake.operations()); }
};

TEST_F(WorkspaceGitModelTest, NewModelHasNothingLoaded)
{
    const auto git = model();
    EXPECT_TRUE(git->more());
    EXPECT_TRUE(git->selected().empty());
    EXPECT_EQ(git->message(), "");
    EXPECT_FALSE(git->snapshot());
}

TEST_F(WorkspaceGitModelTest, MoreFollowsWholePagesOfFifty)
{
    const struct {
        std::int64_t commits;
        std::vector<std::size_t> pages;
    } cases[] = {{49, {49}}, {50, {50, 50}}, {120, {50, 100, 120}}};
    for (const auto &example : cases) {
        fake.commits = example.commits;
        const auto git = model();
        runTask(git->refresh());
        for (std::size_t index = 0; index < example.pages.size(); ++index) {
            EXPECT_EQ(git->history().size(), example.pages[index]) << example.commits;
            EXPECT_EQ(git->more(), index + 1 < example.pages.size()) << example.commits;
            runTask(git->loadMore());
        }
        EXPECT_FALSE(git->more());
    }
}

TEST_F(WorkspaceGitModelTest, RefreshReadsEverythingPagedIn)
{
    fake.commits = 160;
    const auto git = model();
    runTask(git->refresh());
    runTask(git->loadMore());
    runTask(git->loadMore());
    EXPECT_EQ(git->history().size(), 150u);
    fake.limits.clear();
    runTask(git->refresh());
    EXPECT_EQ(fake.limits, (std::vector<std::int64_t>{150}));
    EXPECT_TRUE(git->more());
}

TEST_F(WorkspaceGitModelTest, FailedRefreshKeepsTheLastSnapshotWithTheError)
{
    const auto git = model();
    runTask(git->refresh());
    fake.snapshotFailure = "Git status: broken";
    fake.snapshot.branch = "other";
    runTask(git->refresh());
    EXPECT_EQ(git->error(), "Git status: broken");
    EXPECT_EQ(git->snapshot()->branch, "main");
    EXPECT_FALSE(git->refreshing());
}

TEST_F(WorkspaceGitModelTest, FailedHistoryReadKeepsTheLastSnapshotAndHistory)
{
    fake.commits = 3;
    const auto git = model();
    runTask(git->refresh());
    fake.historyFailure = "Git log: broken";
    fake.snapshot.branch = "other";
    runTask(git->refresh());
    EXPECT_EQ(git->error(), "Git log: broken");
    EXPECT_EQ(git->snapshot()->branch, "main");
    EXPECT_EQ(git->history().size(), 3u);
    // A later good refresh keeps the error until an operation clears it.
    fake.historyFailure.reset();
    runTask(git->refresh());
    EXPECT_EQ(git->snapshot()->branch, "other");
    EXPECT_EQ(git->error(), "Git log: broken");
}

TEST_F(WorkspaceGitModelTest, CancelledRefreshStoresNothing)
{
    const auto git = model();
    runTask(git->refresh([] { return true; }));
    EXPECT_FALSE(git->snapshot());
    EXPECT_FALSE(git->refreshing());
}

TEST_F(WorkspaceGitModelTest, NoRepositoryThenInitialize)
{
    fake.snapshot = {};
    const auto git = model();
    runTask(git->refresh());
    EXPECT_FALSE(git->snapshot()->root);
    EXPECT_FALSE(git->more());
    runTask(git->loadMore());
    EXPECT_TRUE(fake.limits.empty());
    runTask(git->initialize());
    EXPECT_EQ(fake.initialized, 1);
    EXPECT_EQ(git->snapshot()->root, fs::path("/repo"));
}

TEST_F(WorkspaceGitModelTest, DefaultSelectionIsTheCategoryFilesByPrefix)
{
    const auto git = model();
    runTask(git->refresh());
    EXPECT_EQ(git->quorlPaths(), (std::set<std::string>{"CLAUDE.md", "docs/a.md", "docs/b.md"}));
    EXPECT_EQ(git->selected(), git->quorlPaths());
    EXPECT_EQ(git->message(), "Update Quorl principles and CLAUDE.md");
    git->setTypedMessage("");
    EXPECT_EQ(git->message(), "");
}

// A refresh that finds the tree as it was keeps the snapshot, the history
// and the worked-out choice as the same objects, so the page tells that
// nothing changed without reading them; a tree past the size that is read
// off the main thread reads the same.
TEST_F(WorkspaceGitModelTest, AnUnchangedRefreshKeepsTheSameObjectsAtEverySize)
{
    for (const std::size_t extra : {std::size_t(0), WorkspaceGitModel::offThreadChanges}) {
        for (std::size_t index = 0; index < extra; ++index)
            fake.snapshot.changes.push_back({"src/generated/" + std::to_string(index), "??", std::nullopt});
        fake.commits = 3;
        const auto git = model();
        runTask(git->refresh());
        const auto snapshot = git->snapshot();
        const auto history = git->sharedHistory();
        const auto chosen = git->sharedSelected();
        EXPECT_EQ(git->quorlPaths(), (std::set<std::string>{"CLAUDE.md", "docs/a.md", "docs/b.md"})) << extra;
        EXPECT_EQ(snapshot->changes.size(), 5 + extra);
        runTask(git->refresh());
        EXPECT_EQ(git->snapshot(), snapshot) << extra;
        EXPECT_EQ(git->sharedHistory(), history) << extra;
        EXPECT_EQ(git->sharedSelected(), chosen) << extra;
        git->setTypedMessage("Typed");
        EXPECT_EQ(git->sharedSelected(), chosen) << "a typed letter leaves the choice as it was";

        fake.snapshot.changes.push_back({"docs/c.md", "??", std::nullopt});
        runTask(git->refresh());
        EXPECT_NE(git->snapshot(), snapshot) << extra;
        EXPECT_TRUE(git->selected().contains("docs/c.md")) << extra;
        EXPECT_EQ(git->sharedHistory(), history) << "the history did not change";
        fake.snapshot.changes.pop_back();
        fake.snapshot.changes.resize(5);
    }
}

TEST_F(WorkspaceGitModelTest, ToggleFlipsGroupsAndMakesTheChoiceExplicit)
{
    const auto git = model();
    runTask(git->refresh());
    git->toggle({});
    EXPECT_EQ(git->selection(), git->quorlPaths());
    git->toggle({"docs/a.md"});
    git->toggle({"docs/a.md", "docs/b.md"});
    EXPECT_EQ(git->selected(), (std::set<std::string>{"CLAUDE.md", "docs/a.md", "docs/b.md"}));
    EXPECT_EQ(git->message(), "Update Quorl principles and CLAUDE.md");
    // The suggestion follows every new choice.
    git->toggle({"docs/a.md", "docs/b.md"});
    EXPECT_EQ(git->selected(), (std::set<std::string>{"CLAUDE.md"}));
    EXPECT_EQ(git->message(), "Update Quorl CLAUDE.md");
    git->toggle({"src/main.cpp"});
    EXPECT_EQ(git->message(), "");
    // A chosen path that is no longer changed drops out of the choice.
    fake.snapshot.changes.pop_back();
    runTask(git->refresh());
    EXPECT_EQ(git->selected(), (std::set<std::string>{"CLAUDE.md"}));
    EXPECT_TRUE(git->selection()->contains("src/main.cpp"));
}

TEST_F(WorkspaceGitModelTest, SuccessfulCommitClearsTheChoiceAndPostsOnce)
{
    const auto git = model();
    runTask(git->refresh());
    git->toggle({"src/main.cpp"});
    git->setTypedMessage("Mine");
    runTask(git->prepare());
    ASSERT_TRUE(git->review());
    EXPECT_EQ(git->review()->message, "Mine");
    const std::int64_t before = WorkspaceGitModel::activeCommits();
    std::int64_t during = 0;
    fake.duringCommit = [&] { during = WorkspaceGitModel::activeCommits(); };
    runTask(git->commit(*git->review()));
    EXPECT_EQ(during, before + 1);
    EXPECT_EQ(WorkspaceGitModel::activeCommits(), before);
    EXPECT_EQ(fake.committedSelection.size(), 4u);
    EXPECT_EQ(git->notice(), "Committed 01234567.");
    EXPECT_FALSE(git->selection());
    EXPECT_FALSE(git->typedMessage());
    EXPECT_FALSE(git->review());
    EXPECT_EQ(git->history().size(), 1u);
    EXPECT_EQ(saved, 1);
}

TEST_F(WorkspaceGitModelTest, FailedCommitKeepsTheChoiceAndPostsOnce)
{
    const auto git = model();
    runTask(git->refresh());
    git->setTypedMessage("Mine");
    runTask(git->prepare());
    fake.commitFailure = "The branch or selected files changed after review. Review them again; nothing was committed.";
    const std::int64_t before = WorkspaceGitModel::activeCommits();
    runTask(git->commit(*git->review()));
    EXPECT_EQ(WorkspaceGitModel::activeCommits(), before);
    EXPECT_EQ(git->error(), fake.commitFailure);
    EXPECT_FALSE(git->review());
    EXPECT_EQ(git->typedMessage(), "Mine");
    EXPECT_FALSE(git->notice());
    EXPECT_EQ(saved, 1);
}

TEST_F(WorkspaceGitModelTest, BusyAndRefreshingGuardTheOperations)
{
    const auto git = model();
    runTask(git->refresh());
    bool refreshDuringCommit = false;
    bool prepareDuringCommit = false;
    fake.duringCommit = [&] {
        const std::size_t asked = fake.limits.size();
        runTask(git->refresh());
        refreshDuringCommit = fake.limits.size() != asked;
        const auto reviewBefore = git->review();
        runTask(git->prepare());
        prepareDuringCommit = git->review() != reviewBefore;
        runTask(git->loadMore());
    };
    runTask(git->prepare());
    runTask(git->commit(*git->review()));
    EXPECT_FALSE(refreshDuringCommit);
    EXPECT_FALSE(prepareDuringCommit);
    EXPECT_EQ(saved, 1);
}

} // namespace
} // namespace quorl
