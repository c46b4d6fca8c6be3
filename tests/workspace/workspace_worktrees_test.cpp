#include "workspace/workspace_worktrees.h"

#include "core/quorl_error.h"
#include "support/run_task.h"
#include "workspace/workspace_git.h"
#include "worktree_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::refusal;
using testing::runTask;
using testing::WorktreeFixture;
using Kind = WorkspaceWorktrees::MergeOutcome::Kind;

class Worktrees : public ::testing::Test, public WorktreeFixture {
protected:
    WorkspaceWorktrees worktrees;
};

TEST(WorktreeDefaultBranch, FallsFromOriginHeadToMainToMasterAndIsKept)
{
    struct Case {
        std::string branch;
        bool originHead;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"trunk", true, "trunk"},
        {"main", false, "main"},
        {"master", false, "master"},
        {"develop", false, ""},
    };
    for (const Case &sample : cases) {
        WorktreeFixture fixture(sample.branch);
        if (sample.branch == "trunk")
            // origin/HEAD alone names it; no local branch of that name.
            WorktreeFixture::git(fixture.project, {"checkout", "-q", "-b", "work"}),
                WorktreeFixture::git(fixture.project, {"branch", "-q", "-D", "trunk"});
        if (!sample.originHead)
            WorktreeFixture::git(fixture.project, {"remote", "set-head", "origin", "-d"});
        WorkspaceWorktrees worktrees;
        if (sample.expected.empty()) {
            EXPECT_EQ(refusal(worktrees.defaultBranch(fixture.project)),
                      "This project has no default branch: origin/HEAD is not set and there is no main or master "
                      "branch.");
            continue;
        }
        EXPECT_EQ(runTask(worktrees.defaultBranch(fixture.project)), sample.expected);
        // The first answer stands while the application runs.
        WorktreeFixture::git(fixture.project, {"remote", "remove", "origin"});
        if (sample.branch != "trunk")
            WorktreeFixture::git(fixture.project, {"branch", "-q", "-m", sample.branch, "renamed"});
        EXPECT_EQ(runTask(worktrees.defaultBranch(fixture.project / ".")), sample.expected);
    }
}

TEST(WorktreeChecks, RefusesUnusableSlugsAndRefs)
{
    for (const std::string slug : {"a", "s-12", "v1.2_x"})
        EXPECT_NO_THROW(WorkspaceWorktrees::validateSlug(slug)) << slug;
    for (const std::string slug : {"", "-a", ".a", "a..b", "a.", "a.lock", "a/b", "a b"}) {
        try {
            WorkspaceWorktrees::validateSlug(slug);
            ADD_FAILURE() << slug;
        } catch (const QuorlError &error) {
            EXPECT_EQ(error.message(), "\u201C" + slug
                                           + "\u201D is not a usable slug: use letters, digits, dots, dashes and "
                                             "underscores, starting with a letter or digit.");
        }
    }
    EXPECT_NO_THROW(WorkspaceWorktrees::validateRef("refs/remotes/origin/main"));
    for (const std::string &ref : {std::string(), std::string("-b"), std::string("a\nb"), std::string("a\0b", 3)}) {
        try {
            WorkspaceWorktrees::validateRef(ref);
            ADD_FAILURE() << ref;
        } catch (const QuorlError &error) {
            EXPECT_EQ(error.message(), "\u201C" + ref + "\u201D is not a usable Git reference.");
        }
    }
}

TEST(WorktreeChecks, ParsesGitsWorktreeList)
{
    using Worktree = WorkspaceWorktrees::Worktree;
    std::string text;
    for (const char *piece : {"worktree /p", "HEAD abc", "branch refs/heads/main", "", "worktree /p-s", "HEAD def",
                              "detached", "locked", "", "worktree /q", "bare", "prunable gone"})
        text += std::string(piece) + '\0';
    const std::vector<Worktree> list = WorkspaceWorktrees::parseWorktrees(text);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], (Worktree{"/p", "abc", "main", true, false, false, std::nullopt, std::nullopt}));
    EXPECT_EQ(list[1], (Worktree{"/p-s", "def", std::nullopt, false, false, true, "", std::nullopt}));
    EXPECT_EQ(list[2], (Worktree{"/q", std::nullopt, std::nullopt, false, true, false, std::nullopt, "gone"}));
    EXPECT_TRUE(WorkspaceWorktrees::parseWorktrees("").empty());
}

TEST_F(Worktrees, ReadsTheWorktreeSettingsAndPlacesWorktrees)
{
    using Settings = WorkspaceWorktrees::Settings;
    EXPECT_EQ(Settings::load(project), Settings{});
    EXPECT_EQ(runTask(worktrees.worktreePath(project, "s-12")), root / "shop-s-12");
    EXPECT_EQ(runTask(worktrees.branchName(project, "login-form")), "story/login-form");
    struct Case {
        std::string json;
        std::string outcome;
    };
    const std::vector<Case> cases{
        {R"({"worktreeDirectory": "../trees", "branchPrefix": " work "})", (root / "trees" / "s-12").string() + " work"},
        {R"({"worktreeDirectory": "   ", "quorl": {"setupCommand": 3}})", (root / "shop-s-12").string() + " story"},
        {R"({"worktreeDirectory": null, "branchPrefix": null})", (root / "shop-s-12").string() + " story"},
        {R"({"worktreeDirectory": 4})", "The project\u2019s worktreeDirectory setting must be a path."},
        {R"({"branchPrefix": " "})", "The project\u2019s branchPrefix setting must be a nonempty name."},
        {R"({"branchPrefix": 1})", "The project\u2019s branchPrefix setting must be a nonempty name."},
        {R"([1])", "Project settings must be a JSON object."},
    };
    for (const Case &sample : cases) {
        write(project / ".quorl" / "project.json", sample.json);
        try {
            const Settings settings = Settings::load(project);
            EXPECT_EQ(runTask(worktrees.worktreePath(project, "s-12")).string() + " " + settings.branchPrefix,
                      sample.outcome);
        } catch (const QuorlError &error) {
            EXPECT_EQ(error.message(), sample.outcome) << sample.json;
        }
    }
}

TEST_F(Worktrees, AddsWorktreesOnNewExistingAndDetachedBranchesWithTheEnvFiles)
{
    commit(project, ".env", "TRACKED=1\n");
    write(project / ".env", "LOCAL=1\n");
    write(root / "secrets" / "local.env", "SECRET=1\n");
    fs::create_symlink(root / "secrets" / "local.env", project / ".env.local");
    write(project / ".envrc", "use nix\n");
    fs::create_directories(project / ".env.d");
    write(project / "env.txt", "not an env file\n");

    const auto created = runTask(worktrees.addWorktree(project, "s-1", "story/s-1", "main"));
    EXPECT_EQ(created.path, root / "shop-s-1");
    EXPECT_TRUE(created.createdBranch);
    // .env came with the checkout and is left as it is there.
    EXPECT_EQ(created.copiedEnvironmentFiles, (std::vector<std::string>{".env.local", ".envrc"}));
    EXPECT_EQ(testing::WorktreeFixture::git(created.path, {"show", "HEAD:.env"}), "TRACKED=1");
    EXPECT_FALSE(fs::is_symlink(created.path / ".env.local"));
    EXPECT_FALSE(fs::exists(created.path / ".env.d"));

    git(project, {"branch", "-q", "story/s-2"});
    const auto existing = runTask(worktrees.addWorktree(project, "s-2", "story/s-2", std::nullopt));
    EXPECT_FALSE(existing.createdBranch);
    EXPECT_EQ(git(existing.path, {"branch", "--show-current"}), "story/s-2");

    const auto detached = runTask(worktrees.addDetachedWorktree(project, "look", "main"));
    EXPECT_EQ(detached.branch, "");
    EXPECT_EQ(git(detached.path, {"branch", "--show-current"}), "");

    EXPECT_EQ(refusal(worktrees.addWorktree(project, "s-3", "story/s-3", std::nullopt)),
              "The branch story/s-3 does not exist and no base was given to create it from.");
    EXPECT_EQ(refusal(worktrees.addWorktree(project, "s-1", "story/other", "main")),
              (root / "shop-s-1").string() + " already exists. Remove it, or use the worktree already there.");
    EXPECT_EQ(refusal(worktrees.addWorktree(project, "s-4", "bad..name", "main")),
              "\u201Cbad..name\u201D is not a valid branch name.");
    EXPECT_FALSE(runTask(worktrees.branchExists(project, "story/s-3")));

    const auto listed = runTask(worktrees.listWorktrees(project));
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_TRUE(listed[0].isMain);
    EXPECT_EQ(listed[0].branch, "main");
    for (const auto &tree : listed) {
        EXPECT_EQ(tree.isMain, tree.path == project);
        EXPECT_EQ(tree.isDetached, tree.path == detached.path);
        if (tree.path == created.path) {
            EXPECT_EQ(tree.branch, "story/s-1");
        }
    }
}

// A checkout hook of the repository's ran at each new worktree: one that
// failed made the addition fail with git's progress line for its sentence
// and left the worktree and its branch behind, and one that waited held
// the worktree runner for its whole ten minutes.
TEST_F(Worktrees, AddsWorktreesWithoutRunningTheRepositorysCheckoutHook)
{
    struct Case {
        const char *name;
        std::string slug;
        fs::path hooks;
        bool configured;
    };
    const std::vector<Case> cases{
        {"the repository's own hooks", "own", project / ".git" / "hooks", false},
        {"a hooks folder the configuration names", "named", root / "hooks", true},
    };
    const fs::path ran = root / "hook-ran";
    git(project, {"branch", "-q", "story/kept"});
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const std::string &slug = test.slug;
        write(test.hooks / "post-checkout", "#!/bin/sh\necho ran >> '" + ran.string() + "'\nexit 3\n");
        fs::permissions(test.hooks / "post-checkout", fs::perms::owner_all);
        if (test.configured)
            git(project, {"config", "core.hooksPath", test.hooks.string()});

        EXPECT_EQ(refusal(worktrees.addWorktree(project, slug + "-new", "story/" + slug, "main")), "(no refusal)");
        EXPECT_EQ(refusal(worktrees.addWorktree(project, slug + "-kept", "story/kept", std::nullopt)), "(no refusal)");
        EXPECT_EQ(refusal(worktrees.addDetachedWorktree(project, slug + "-look", "main")), "(no refusal)");
        EXPECT_FALSE(fs::exists(ran));
        runTask(worktrees.removeWorktree(project, root / ("shop-" + slug + "-kept")));
    }
}

TEST_F(Worktrees, RemovesOnlyWorktreesGitListsAndNeverTheProject)
{
    const auto added = runTask(worktrees.addWorktree(project, "s-1", "story/s-1", "main"));
    fs::create_directories(root / "shop-other");
    write(root / "shop-other" / "keep.txt", "mine\n");
    EXPECT_EQ(refusal(worktrees.removeWorktree(project, root / "shop-other")),
              "Quorl removes only this project\u2019s worktrees, and Git does not list " + (root / "shop-other").string()
                  + " as one.");
    EXPECT_TRUE(fs::exists(root / "shop-other" / "keep.txt"));
    EXPECT_EQ(refusal(worktrees.removeWorktree(project, project)),
              project.string() + " is the project checkout itself; Quorl removes only the worktrees beside it.");
    EXPECT_TRUE(fs::exists(project / "README.md"));

    write(added.path / "unsaved.txt", "gone with it\n");
    runTask(worktrees.removeWorktree(project, added.path / "."));
    EXPECT_FALSE(fs::exists(added.path));
    EXPECT_EQ(runTask(worktrees.listWorktrees(project)).size(), 1u);
    // A folder already gone only prunes the list.
    EXPECT_NO_THROW(runTask(worktrees.removeWorktree(project, added.path)));
}

TEST_F(Worktrees, MergesStoriesIntoTheEpicAndMain)
{
    EXPECT_EQ(runTask(worktrees.createEpicBranch(project, "shop")), "epic/shop");
    const auto epic = runTask(worktrees.addWorktree(project, "epic", "epic/shop", std::nullopt));
    const auto story = runTask(worktrees.addWorktree(project, "s-1", "story/s-1", "epic/shop"));
    commit(story.path, "feature.txt", "feature\n");

    const auto merged = runTask(worktrees.mergeStory("story/s-1", "epic/shop", epic.path));
    EXPECT_EQ(merged.kind, Kind::merged);
    EXPECT_EQ(merged.head, git(epic.path, {"rev-parse", "HEAD"}));
    EXPECT_EQ(runTask(worktrees.mergeStory("story/s-1", "epic/shop", epic.path)).kind, Kind::alreadyMerged);
    EXPECT_TRUE(runTask(worktrees.isMerged(project, "story/s-1", "epic/shop")));
    EXPECT_FALSE(runTask(worktrees.isMerged(project, "epic/shop", "main")));

    EXPECT_EQ(refusal(worktrees.mergeStory("story/s-1", "epic/shop", story.path)),
              "The epic\u2019s worktree at " + story.path.string()
                  + " is on story/s-1, not epic/shop. Quorl does not switch branches; check out epic/shop there "
                    "first.");

    const auto intoMain = runTask(worktrees.mergeIntoMain("epic/shop", project));
    EXPECT_EQ(intoMain.kind, Kind::merged);
    EXPECT_EQ(git(project, {"show", "HEAD:feature.txt"}), "feature");
}

// Git reads a short name as refs/<name> or a tag before a branch, so a ref
// of the person's that shares a branch's name must not stand in for it.
const std::vector<std::string> shadowingRefs{"refs/tags/", "refs/"};

TEST(ShadowedBranches, NewBranchesStartFromTheBranchNotTheRefOfItsName)
{
    for (const std::string &shadow : shadowingRefs) {
        SCOPED_TRACE(shadow);
        WorktreeFixture fixture;
        WorkspaceWorktrees worktrees;
        const fs::path &project = fixture.project;
        const std::string first = WorktreeFixture::git(project, {"rev-parse", "HEAD"});
        WorktreeFixture::git(project, {"update-ref", shadow + "main", first});
        WorktreeFixture::commit(project, "later.txt", "on main\n");
        const std::string tip = WorktreeFixture::git(project, {"rev-parse", "refs/heads/main"});

        EXPECT_NO_THROW(runTask(worktrees.createEpicBranch(project, "shop")));
        EXPECT_EQ(WorktreeFixture::git(project, {"rev-parse", "refs/heads/epic/shop"}), tip);
        const auto story = runTask(worktrees.addWorktree(project, "s-1", "story/s-1", "main"));
        EXPECT_EQ(WorktreeFixture::git(story.path, {"rev-parse", "HEAD"}), tip);
    }
}

// Each name below gets a ref in front of its branch at the first commit,
// which main, the epic and the story have all moved past.
struct ShadowedProject {
    explicit ShadowedProject(const std::string &shadow)
    {
        const std::string first = WorktreeFixture::git(project, {"rev-parse", "HEAD"});
        epic = runTask(worktrees.addWorktree(project, "epic", "epic/shop", "refs/heads/main"));
        WorktreeFixture::commit(epic.path, "epic.txt", "epic work\n");
        story = runTask(worktrees.addWorktree(project, "s-1", "story/s-1", "refs/heads/epic/shop"));
        WorktreeFixture::commit(story.path, "story.txt", "story work\n");
        WorktreeFixture::commit(project, "later.txt", "on main\n");
        for (const char *name : {"main", "epic/shop", "story/s-1"})
            WorktreeFixture::git(project, {"update-ref", shadow + name, first});
    }

    WorktreeFixture fixture;
    const fs::path &project = fixture.project;
    WorkspaceWorktrees worktrees;
    WorkspaceWorktrees::AddedWorktree epic;
    WorkspaceWorktrees::AddedWorktree story;
};

TEST(ShadowedBranches, UnmergedWorkIsNeitherReadAsMergedNorDeleted)
{
    for (const std::string &shadow : shadowingRefs) {
        SCOPED_TRACE(shadow);
        ShadowedProject shadowed(shadow);
        runTask(shadowed.worktrees.removeWorktree(shadowed.project, shadowed.epic.path));
        EXPECT_FALSE(runTask(shadowed.worktrees.isMerged(shadowed.project, "epic/shop", "main")));
        EXPECT_FALSE(runTask(shadowed.worktrees.deleteReleasedEpicBranch(shadowed.project, "epic/shop")));
        EXPECT_TRUE(runTask(shadowed.worktrees.branchExists(shadowed.project, "epic/shop")));
    }
}

TEST(ShadowedBranches, AMergeTakesTheBranchsWork)
{
    for (const std::string &shadow : shadowingRefs) {
        SCOPED_TRACE(shadow);
        ShadowedProject shadowed(shadow);
        const auto intoEpic = runTask(shadowed.worktrees.mergeStory("story/s-1", "epic/shop", shadowed.epic.path));
        EXPECT_EQ(intoEpic.kind, Kind::merged);
        EXPECT_EQ(WorktreeFixture::git(shadowed.epic.path, {"show", "HEAD:story.txt"}), "story work");
        const auto intoMain = runTask(shadowed.worktrees.mergeIntoMain("epic/shop", shadowed.project));
        EXPECT_EQ(intoMain.kind, Kind::merged);
        EXPECT_EQ(WorktreeFixture::git(shadowed.project, {"show", "HEAD:story.txt"}), "story work");
        runTask(shadowed.worktrees.removeWorktree(shadowed.project, shadowed.epic.path));
        EXPECT_TRUE(runTask(shadowed.worktrees.deleteReleasedEpicBranch(shadowed.project, "epic/shop")));
        EXPECT_FALSE(runTask(shadowed.worktrees.branchExists(shadowed.project, "epic/shop")));
    }
}

TEST_F(Worktrees, AbortsAConflictedMergeAndListsTheConflicts)
{
    const auto story = runTask(worktrees.addWorktree(project, "s-1", "story/s-1", "main"));
    commit(story.path, "b.txt", "story b\n");
    commit(story.path, "a.txt", "story a\n");
    commit(project, "a.txt", "main a\n");
    commit(project, "b.txt", "main b\n");
    const std::string before = git(project, {"rev-parse", "HEAD"});

    const auto outcome = runTask(worktrees.mergeIntoMain("story/s-1", project));
    EXPECT_EQ(outcome.kind, Kind::conflicts);
    EXPECT_EQ(outcome.conflicts, (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_FALSE(WorkspaceGit::operationInProgress(project));
    EXPECT_EQ(git(project, {"rev-parse", "HEAD"}), before);
    EXPECT_EQ(git(project, {"status", "--porcelain"}), "");
}

// Git goes into a merge whose index it cannot write and cannot abort it
// either: the checkout was left merging, and the next commit made there
// would have recorded the branch as merged without any of its changes.
TEST_F(Worktrees, AMergeIntoACheckoutWhoseIndexIsLockedIsRefusedBeforeItBegins)
{
    EXPECT_EQ(runTask(worktrees.createEpicBranch(project, "shop")), "epic/shop");
    const auto epic = runTask(worktrees.addWorktree(project, "epic", "epic/shop", std::nullopt));
    const auto story = runTask(worktrees.addWorktree(project, "s-1", "story/s-1", "epic/shop"));
    commit(story.path, "feature.txt", "feature\n");
    commit(project, "main.txt", "main\n");
    const struct {
        std::string place;
        fs::path checkout;
        std::function<QCoro::Task<WorkspaceWorktrees::MergeOutcome>()> merge;
    } cases[] = {
        {"The epic\u2019s worktree", epic.path, [&] { return worktrees.mergeStory("story/s-1", "epic/shop", epic.path); }},
        {"The project checkout", project, [&] { return worktrees.mergeIntoMain("story/s-1", project); }},
    };
    for (const auto &merging : cases) {
        SCOPED_TRACE(merging.place);
        const fs::path lock = fs::path(git(merging.checkout, {"rev-parse", "--path-format=absolute", "--git-path",
                                                              "index.lock"}));
        write(lock, "");
        const std::string before = git(merging.checkout, {"rev-parse", "HEAD"});
        EXPECT_EQ(refusal(merging.merge()),
                  merging.place + " at " + merging.checkout.string() + " is locked by Git: " + lock.string()
                      + " exists, held by a Git program at work there or left by one that ended. Nothing was "
                        "merged; once no Git program runs there, remove that file.");
        EXPECT_FALSE(WorkspaceGit::operationInProgress(merging.checkout));
        EXPECT_EQ(git(merging.checkout, {"rev-parse", "HEAD"}), before);

        fs::remove(lock);
        EXPECT_EQ(runTask(merging.merge()).kind, Kind::merged);
        EXPECT_EQ(git(merging.checkout, {"show", "HEAD:feature.txt"}), "feature");
    }
}

} // namespace
} // namespace quorl
