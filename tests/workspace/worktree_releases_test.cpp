#include "workspace/workspace_worktrees.h"

#include "support/run_task.h"
#include "worktree_fixture.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::refusal;
using testing::runTask;

class Releases : public ::testing::Test, public testing::WorktreeFixture {
protected:
    WorkspaceWorktrees worktrees;
};

TEST_F(Releases, TheLastReleaseTagIsTheGreatestNumericVersionOnTheDefaultBranch)
{
    EXPECT_EQ(runTask(worktrees.lastReleaseTag(project)), std::nullopt);
    for (const char *tag : {"v1.0", "v2", "v1.2.3.4", "v.1.2", "v1.2.3-rc1", "v9.9.9x"})
        git(project, {"tag", tag});
    EXPECT_EQ(runTask(worktrees.lastReleaseTag(project)), std::nullopt);
    for (const char *tag : {"v1.2.3", "v1.10.0", "v1.9.9"})
        git(project, {"tag", tag});
    git(project, {"checkout", "-q", "-b", "later"});
    commit(project, "later.txt", "not released\n");
    git(project, {"tag", "v2.0.0"});
    git(project, {"checkout", "-q", "main"});
    EXPECT_EQ(runTask(worktrees.lastReleaseTag(project)), "v1.10.0");
}

// With the person's column setting git lists tags side by side on a line,
// which read as one name is no version.
TEST_F(Releases, TheLastReleaseTagIsFoundWhereTheSettingsListTagsInColumns)
{
    git(project, {"config", "column.ui", "always"});
    for (const char *tag : {"v1.0.0", "v1.2.0", "v1.1.0"})
        git(project, {"tag", tag});
    EXPECT_EQ(runTask(worktrees.lastReleaseTag(project)), "v1.2.0");
}

TEST_F(Releases, FastForwardsTheDefaultBranchByRefOrByMerge)
{
    const std::string start = git(project, {"rev-parse", "HEAD"});
    git(project, {"checkout", "-q", "-b", "release/1.0"});
    commit(project, "release.txt", "one\n");
    const std::string release = git(project, {"rev-parse", "HEAD"});

    // Elsewhere checked out: only the ref moves, the files stay.
    runTask(worktrees.fastForwardMain(project, "release/1.0"));
    EXPECT_EQ(git(project, {"rev-parse", "refs/heads/main"}), release);
    EXPECT_EQ(git(project, {"branch", "--show-current"}), "release/1.0");

    git(project, {"checkout", "-q", "-b", "release/1.1"});
    commit(project, "release.txt", "two\n");
    const std::string second = git(project, {"rev-parse", "HEAD"});
    git(project, {"checkout", "-q", "main"});
    runTask(worktrees.fastForwardMain(project, second));
    EXPECT_EQ(git(project, {"rev-parse", "HEAD"}), second);
    EXPECT_EQ(git(project, {"show", "HEAD:release.txt"}), "two");
    EXPECT_EQ(git(project, {"rev-list", "--merges", "--count", "HEAD"}), "0");

    // main now holds a commit the old release lacks.
    EXPECT_EQ(refusal(worktrees.fastForwardMain(project, start)),
              "main is at " + second.substr(0, 7) + ", which " + start.substr(0, 7)
                  + " does not contain: merge main into the release first.");
    EXPECT_EQ(git(project, {"rev-parse", "HEAD"}), second);
}

TEST_F(Releases, TagsAVersionOnce)
{
    const std::string commit = git(project, {"rev-parse", "HEAD"});
    runTask(worktrees.tagRelease(project, "1.2.0", commit));
    EXPECT_EQ(git(project, {"cat-file", "-t", "v1.2.0"}), "tag");
    EXPECT_EQ(git(project, {"tag", "-l", "--format=%(contents:subject)", "v1.2.0"}), "Release 1.2.0");
    EXPECT_EQ(refusal(worktrees.tagRelease(project, "1.2.0", commit)),
              "The tag v1.2.0 already exists; a version goes out once.");
}

TEST_F(Releases, DeletesOnlyEpicAndReleaseBranches)
{
    EXPECT_TRUE(runTask(worktrees.deleteReleasedEpicBranch(project, "epic/gone")));
    git(project, {"checkout", "-q", "-b", "epic/open"});
    commit(project, "open.txt", "unmerged\n");
    git(project, {"checkout", "-q", "main"});
    git(project, {"branch", "epic/done"});
    EXPECT_FALSE(runTask(worktrees.deleteReleasedEpicBranch(project, "epic/open")));
    EXPECT_TRUE(runTask(worktrees.branchExists(project, "epic/open")));
    EXPECT_TRUE(runTask(worktrees.deleteReleasedEpicBranch(project, "epic/done")));
    EXPECT_FALSE(runTask(worktrees.branchExists(project, "epic/done")));

    // A release's branch goes whether or not it was merged.
    git(project, {"branch", "release/2.0", "epic/open"});
    runTask(worktrees.deleteReleaseBranch(project, "release/2.0"));
    EXPECT_FALSE(runTask(worktrees.branchExists(project, "release/2.0")));
    EXPECT_NO_THROW(runTask(worktrees.deleteReleaseBranch(project, "release/2.0")));

    git(project, {"branch", "story/x"});
    EXPECT_EQ(refusal(worktrees.deleteReleasedEpicBranch(project, "story/x")),
              "Quorl deletes only an epic's branch here, and story/x is not one.");
    EXPECT_EQ(refusal(worktrees.deleteReleaseBranch(project, "story/x")),
              "Quorl deletes only a release\u2019s branch, and story/x is not one.");
    EXPECT_TRUE(runTask(worktrees.branchExists(project, "story/x")));
}

} // namespace
} // namespace quorl
