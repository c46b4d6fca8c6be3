#include "git_repository_fixture.h"

#include "workspace/worktree_excludes.h"

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::failureSentence;

class WorktreeExcludes : public testing::GitRepositoryFixture {};

// Git names a linked worktree's own folder by its bytes, inside the
// repository's folder; made text, a name that is not UTF-8 named another
// folder, made anew beside the repository to hold the excludes file.
TEST_F(WorktreeExcludes, HideTheApplicationsFilesInAWorktreeOfARepositoryWhoseFolderIsNoUTF8)
{
    write("tracked.txt", "one\n");
    commitAll("first");
    const fs::path moved = repository.parent_path() / "caf\xe9";
    fs::rename(repository, moved);
    const fs::path worktree = repository.parent_path() / "worktree";
    WorkspaceGit::run(moved, {"worktree", "add", "-q", "-b", "work", worktree.string(), "main"}, false,
                      std::chrono::seconds(60));
    testing::writeTestFile(worktree / "ours.txt", "ours\n");
    testing::writeTestFile(worktree / "theirs.txt", "theirs\n");

    EXPECT_EQ(failureSentence([&] { excludeInWorktree(worktree, {worktree / "ours.txt"}); }), "");
    EXPECT_EQ(WorkspaceGit::run(worktree, {"status", "--porcelain"}, false, std::chrono::seconds(60)).output,
              "?? theirs.txt\n");
    EXPECT_TRUE(fs::exists(moved / ".git" / "worktrees" / "worktree" / "quorl-excludes"));
    EXPECT_EQ(std::distance(fs::directory_iterator(repository.parent_path()), fs::directory_iterator()), 2);
    fs::rename(moved, repository);
}

} // namespace
} // namespace quorl
