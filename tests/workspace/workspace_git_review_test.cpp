#include "git_repository_fixture.h"

#include "support/run_task.h"

#include <algorithm>
#include <fstream>

#include <unistd.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::failureSentence;
using testing::runTask;

class WorkspaceGitReview : public testing::GitRepositoryFixture {
protected:
    void SetUp() override
    {
        GitRepositoryFixture::SetUp();
        write("tracked.txt", "one\n");
        write("other.txt", "other\n");
        commitAll("first");
    }
    WorkspaceGit::Review prepare(std::set<std::string> selected, std::string message = "Change")
    {
        return runTask(WorkspaceGit::shared().prepare(repository, std::move(selected), std::move(message)));
    }
    std::string commit(const WorkspaceGit::Review &review, std::set<std::string> selected)
    {
        return runTask(WorkspaceGit::shared().commit(review, repository, std::move(selected)));
    }
    std::string output(const std::vector<std::string> &arguments)
    {
        return WorkspaceGit::run(repository, arguments, false, std::chrono::seconds(60)).output;
    }
};

TEST_F(WorkspaceGitReview, RefusalsComeInOrder)
{
    EXPECT_EQ(failureSentence([&] { prepare({}); }), "Select files and enter a commit message.");
    write("tracked.txt", "two\n");
    EXPECT_EQ(failureSentence([&] { prepare({"tracked.txt"}, " \n\t "); }), "Select files and enter a commit message.");
    EXPECT_EQ(failureSentence([&] { prepare({"tracked.txt", "gone.txt"}); }),
              "The selected changes have moved. Refresh and review them again.");

    // A conflict outside the selection still blocks, before the moved check.
    git({"checkout", "-q", "-b", "side"});
    write("other.txt", "side\n");
    commitAll("side");
    git({"checkout", "-q", "main"});
    write("other.txt", "main\n");
    git({"add", "other.txt"});
    git({"commit", "-q", "-m", "main"});
    QProcess merge;
    merge.setWorkingDirectory(QString::fromStdString(repository.string()));
    merge.start(QStringLiteral("/usr/bin/git"), {QStringLiteral("merge"), QStringLiteral("side")});
    merge.waitForFinished();
    EXPECT_EQ(failureSentence([&] { prepare({"tracked.txt", "gone.txt"}); }),
              "Resolve repository conflicts before committing.");
    git({"checkout", "side", "--", "other.txt"});
    EXPECT_EQ(failureSentence([&] { prepare({"tracked.txt"}); }),
              "Finish the repository’s merge, rebase or cherry-pick in your Git client first.");
}

TEST_F(WorkspaceGitReview, ReviewListsPathsAndSealsBothPatches)
{
    git({"mv", "other.txt", "moved.txt"});
    write("tracked.txt", "two\n");
    const WorkspaceGit::Review review = prepare({"moved.txt", "tracked.txt"}, "  Change it \n");
    EXPECT_EQ(review.paths, (std::vector<std::string>{"moved.txt", "other.txt", "tracked.txt"}));
    EXPECT_EQ(review.message, "Change it");
    EXPECT_EQ(review.root, repository);
    EXPECT_EQ(review.fingerprint.size(), 64u);
    EXPECT_EQ(prepare({"moved.txt", "tracked.txt"}).fingerprint, review.fingerprint);
    EXPECT_NE(prepare({"moved.txt", "tracked.txt"}).id, review.id);
}

TEST_F(WorkspaceGitReview, FingerprintFollowsEveryChangeThatWouldBeCommitted)
{
    write("tracked.txt", "two\n");
    write("new.txt", "new\n");
    fs::create_symlink("tracked.txt", repository / "link");
    const std::set<std::string> chosen{"tracked.txt", "new.txt", "link"};
    const std::string first = prepare(chosen).fingerprint;
    const std::vector<std::pair<std::string, std::function<void()>>> changes{
        {"re-edit", [&] { write("tracked.txt", "three\n"); }},
        {"untracked content", [&] { write("new.txt", "newer\n"); }},
        {"link target", [&] {
             fs::remove(repository / "link");
             fs::create_symlink("other.txt", repository / "link");
         }},
        {"branch switch", [&] { git({"checkout", "-q", "-b", "elsewhere"}); }},
        {"staged edit", [&] {
             write("tracked.txt", "staged once\n");
             git({"add", "tracked.txt"});
         }},
        // Only the staged patch differs: both times the work tree holds
        // what is staged.
        {"staged re-edit", [&] {
             write("tracked.txt", "staged twice\n");
             git({"add", "tracked.txt"});
         }},
    };
    std::string previous = first;
    for (const auto &[name, change] : changes) {
        const WorkspaceGit::Review before = prepare(chosen);
        EXPECT_EQ(before.fingerprint, previous) << name;
        change();
        EXPECT_NE(prepare(chosen).fingerprint, before.fingerprint) << name;
        EXPECT_EQ(failureSentence([&] { commit(before, chosen); }),
                  "The branch or selected files changed after review. Review them again; nothing was committed.")
            << name;
        previous = prepare(chosen).fingerprint;
    }
    EXPECT_EQ(output({"rev-list", "--count", "HEAD"}), "1\n");
}

TEST_F(WorkspaceGitReview, CommitOnlyLeavesUnrelatedStagedWorkStaged)
{
    write("tracked.txt", "two\n");
    write("other.txt", "staged elsewhere\n");
    git({"add", "other.txt"});
    const WorkspaceGit::Review review = prepare({"tracked.txt"});
    const std::string id = commit(review, {"tracked.txt"});
    EXPECT_EQ(id, head());
    EXPECT_EQ(output({"show", "--format=%s", "--name-only", "HEAD"}), "Change\n\ntracked.txt\n");
    EXPECT_EQ(output({"diff", "--cached", "--name-only"}), "other.txt\n");
}

// Another program stages work of its own between Quorl's staging and its
// commit of every change: git's post-index-change hook runs at just that
// moment. The commit holds the reviewed file alone; the other stays staged.
TEST_F(WorkspaceGitReview, WorkStagedByAnotherProgramDuringTheCommitStaysOutOfIt)
{
    const std::vector<std::pair<std::string, std::string>> meanwhile{
        {"echo unseen > unseen.txt\ngit add unseen.txt\n", "unseen.txt\n"},
        {"echo changed > other.txt\ngit add other.txt\n", "other.txt\n"},
        {"git rm -q --cached other.txt\n", "other.txt\n"},
    };
    for (const auto &[stage, staged] : meanwhile) {
        write("tracked.txt", head() + "\n");
        const std::set<std::string> chosen{"tracked.txt"};
        const WorkspaceGit::Review review = prepare(chosen);
        const fs::path hook = repository / ".git" / "hooks" / "post-index-change";
        write(".git/hooks/post-index-change", "#!/bin/sh\n[ -e .git/once ] && exit 0\ntouch .git/once\n" + stage);
        fs::permissions(hook, fs::perms::owner_all);
        commit(review, chosen);
        fs::remove(hook);
        fs::remove(repository / ".git" / "once");
        EXPECT_EQ(output({"show", "--format=", "--name-only", "HEAD"}), "tracked.txt\n") << stage;
        EXPECT_EQ(output({"diff", "--cached", "--name-only"}), staged) << stage;
        git({"reset", "-q", "--hard"});
        git({"clean", "-q", "-f"});
    }
}

TEST_F(WorkspaceGitReview, StagedRenameAndDeletedFileCommit)
{
    git({"mv", "other.txt", "moved.txt"});
    fs::remove(repository / "tracked.txt");
    const std::set<std::string> chosen{"moved.txt", "tracked.txt"};
    commit(prepare(chosen), chosen);
    EXPECT_EQ(output({"show", "--format=", "--name-status", "-M", "HEAD"}), "R100\tother.txt\tmoved.txt\nD\ttracked.txt\n");
    EXPECT_EQ(output({"status", "--porcelain"}), "");
}

TEST_F(WorkspaceGitReview, FailingHookKeepsTheMessage)
{
    write(".git/hooks/pre-commit", "#!/bin/sh\necho 'hook says no' >&2\nexit 1\n");
    fs::permissions(repository / ".git/hooks/pre-commit", fs::perms::owner_all);
    write("tracked.txt", "two\n");
    const std::string failure = failureSentence([&] { commit(prepare({"tracked.txt"}), {"tracked.txt"}); });
    EXPECT_EQ(failure, "Commit did not complete: Git commit: hook says no\nYour message is retained. Selected files may "
                       "remain staged; unrelated staged files were not included. Check history before retrying if a "
                       "hook or signing step timed out.");
    EXPECT_EQ(output({"rev-list", "--count", "HEAD"}), "1\n");
}

// A message longer than one argument may be (128 KiB on Linux) is
// committed whole, with the paths named or without: git refused to start.
TEST_F(WorkspaceGitReview, AMessageLongerThanOneArgumentIsCommittedWhole)
{
    const std::string body = std::string(300 * 1024, 'm');
    write("left-out.txt", "not chosen\n");
    for (const std::set<std::string> &chosen :
         {std::set<std::string>{"tracked.txt"}, std::set<std::string>{"tracked.txt", "left-out.txt"}}) {
        SCOPED_TRACE(chosen.size());
        write("tracked.txt", "edited " + std::to_string(chosen.size()) + "\n");
        const WorkspaceGit::Review review = prepare(chosen, "Long\n\n" + body + "\n");
        EXPECT_EQ(commit(review, chosen), head());
        EXPECT_EQ(output({"log", "-1", "--format=%B"}), "Long\n\n" + body + "\n\n");
    }
}

TEST_F(WorkspaceGitReview, UntrackedFilesAreReviewedUpToEightMegabytes)
{
    {
        std::ofstream(repository / "exact.bin", std::ios::binary) << std::string(8'388'608, 'x');
    }
    EXPECT_EQ(prepare({"exact.bin"}).paths, (std::vector<std::string>{"exact.bin"}));
    {
        std::ofstream(repository / "large.bin", std::ios::binary) << std::string(8'388'609, 'x');
    }
    EXPECT_EQ(failureSentence([&] { prepare({"large.bin"}); }),
              "large.bin exceeds the 8 MB review limit. Commit it using your Git client.");
}

// A patch larger than the 8 MB a view of git's output holds was refused
// with the sentence about a display, though nothing is displayed. It is
// sealed whole as git writes it, its end too, and committed as reviewed,
// whether it stands in the work tree or is staged.
TEST_F(WorkspaceGitReview, APatchLargerThanAnyViewHoldsIsSealedWholeAndCommitted)
{
    std::string large;
    constexpr int lines = 300'000;
    large.reserve(std::size_t(lines) * 32);
    for (int line = 0; line < lines; ++line)
        large += "line " + std::to_string(line) + " of a change too large to show\n";
    ASSERT_GT(large.size(), WorkspaceGit::outputLimit);
    struct Case {
        const char *name;
        std::function<void(const std::string &)> change;
    };
    const std::vector<Case> cases{
        {"in the work tree", [&](const std::string &text) { write("tracked.txt", text); }},
        {"staged", [&](const std::string &text) {
             write("tracked.txt", text);
             git({"add", "tracked.txt"});
         }},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        each.change(large);
        const WorkspaceGit::Review review = prepare({"tracked.txt"});
        each.change(large + "one line more\n");
        EXPECT_EQ(failureSentence([&] { commit(review, {"tracked.txt"}); }),
                  "The branch or selected files changed after review. Review them again; nothing was committed.");
        each.change(large);
        EXPECT_EQ(commit(review, {"tracked.txt"}), head());
        EXPECT_EQ(output({"cat-file", "-s", "HEAD:tracked.txt"}), std::to_string(large.size()) + "\n");
        large += "and another\n";
    }
}

// A name in Latin-1 is listed, reviewed and committed by its bytes; as text
// it named no file and was refused as too large.
TEST_F(WorkspaceGitReview, AFileWhoseNameIsNoUTF8IsReviewedAndCommittedByItsBytes)
{
    const std::string odd = "caf\xe9.txt";
    write(odd, "coffee\n");
    const WorkspaceGit::Snapshot taken = runTask(WorkspaceGit::shared().snapshot(repository));
    ASSERT_EQ(taken.changes.size(), 1u);
    EXPECT_EQ(taken.changes.front().path, odd);
    const WorkspaceGit::Review review = prepare({odd});
    EXPECT_EQ(review.paths, std::vector<std::string>{odd});
    commit(review, {odd});
    EXPECT_EQ(WorkspaceGit::runKeepingBytes(repository, {"ls-files", "-z"}, false, std::chrono::seconds(60)).output,
              std::string("caf\xe9.txt\0other.txt\0tracked.txt\0", 31));
}

// A worktree's state files lie in its repository's folder, which git names
// by its bytes; made text, a name that is not UTF-8 named no folder and the
// merge under way went unseen.
TEST_F(WorkspaceGitReview, AMergeUnderWayIsSeenInAWorktreeOfARepositoryWhoseFolderIsNoUTF8)
{
    git({"checkout", "-q", "-b", "side"});
    write("other.txt", "side\n");
    commitAll("side");
    git({"checkout", "-q", "main"});
    const fs::path moved = repository.parent_path() / "caf\xe9";
    fs::rename(repository, moved);
    const fs::path worktree = repository.parent_path() / "worktree";
    WorkspaceGit::run(moved, {"worktree", "add", "-q", "-b", "work", worktree.string(), "main"}, false,
                      std::chrono::seconds(60));
    testing::setUpGit(worktree, {QStringLiteral("merge"), QStringLiteral("-q"), QStringLiteral("--no-commit"),
                                 QStringLiteral("--no-ff"), QStringLiteral("side")});
    testing::writeTestFile(worktree / "tracked.txt", "two\n");

    EXPECT_TRUE(WorkspaceGit::operationInProgress(worktree));
    EXPECT_EQ(failureSentence([&] {
                  runTask(WorkspaceGit::shared().prepare(worktree, {"tracked.txt"}, "Change"));
              }),
              "Finish the repository’s merge, rebase or cherry-pick in your Git client first.");
    fs::rename(moved, repository);
}

// More paths than git's command line holds, beside an edited file and a
// deleted one: every one is reviewed and committed. Git refused to start
// for them, and each path asked git once whether the index held it.
TEST_F(WorkspaceGitReview, ACommitOfMorePathsThanTheCommandLineHoldsCommitsThemAll)
{
    const std::string stem = "many/" + std::string(180, 'n') + "-";
    const std::size_t count = std::size_t(::sysconf(_SC_ARG_MAX)) / stem.size() + 200;
    std::set<std::string> chosen{"tracked.txt", "other.txt"};
    fs::create_directories(repository / "many");
    for (std::size_t index = 0; index < count; ++index) {
        const std::string path = stem + std::to_string(index);
        std::ofstream(repository / "many" / fs::path(path).filename()) << index << '\n';
        chosen.insert(path);
    }
    write("tracked.txt", "two\n");
    fs::remove(repository / "other.txt");
    // Left out of the choice, so the commit names its paths.
    write("left-out.txt", "not chosen\n");
    const WorkspaceGit::Review review = prepare(chosen);
    EXPECT_FALSE(review.everyChange);
    EXPECT_EQ(review.paths.size(), count + 2);
    // The edited file's patch comes after the thousands of paths' runs, and
    // is sealed all the same.
    write("tracked.txt", "three\n");
    EXPECT_NE(prepare(chosen).fingerprint, review.fingerprint);
    write("tracked.txt", "two\n");
    EXPECT_EQ(commit(review, chosen), head());
    EXPECT_EQ(output({"status", "--porcelain"}), "?? left-out.txt\n");
    EXPECT_EQ(output({"rev-list", "--count", "HEAD"}), "2\n");
    const std::string listed = output({"ls-files", "-z"});
    EXPECT_EQ(std::size_t(std::count(listed.begin(), listed.end(), '\0')), count + 1) << "the new files and tracked.txt";
}

// Git that cannot be started says why in a sentence.
TEST_F(WorkspaceGitReview, AGitThatCannotStartSaysWhyInASentence)
{
    // One argument longer than the system takes any.
    EXPECT_EQ(failureSentence([&] { output({"status", "--", std::string(256 * 1024, 'x')}); }),
              "Git could not be started: argument list too long.");
}

TEST(WorkspaceGitMessage, SuggestsTheTouchedCategoriesInTableOrder)
{
    WorkspaceGit::Snapshot snapshot;
    snapshot.categories = {{"patterns", "Patterns", ".quorl/patterns", true},
                           {"principles", "Principles", "docs", true},
                           {"stories", "Stories", "stories", true},
                           {"commands", "Slash commands", ".claude/commands", true},
                           {"claude", "CLAUDE.md", "CLAUDE.md", false},
                           {"settings", "Project settings", ".quorl/project.json", false}};
    const struct {
        std::set<std::string> paths;
        std::string message;
    } cases[] = {
        {{}, ""},
        {{".quorl/patterns/a.md"}, "Update Quorl patterns"},
        {{".quorl/patterns/a.md", "CLAUDE.md"}, "Update Quorl patterns and CLAUDE.md"},
        {{"stories/s.md", "docs/p.md", ".quorl/patterns/a.md"}, "Update Quorl patterns, principles and stories"},
        {{".claude/commands/x.md", ".quorl/project.json"}, "Update Quorl slash commands and project settings"},
        {{".quorl/patterns/a.md", "src/main.cpp"}, ""},
        {{"docsx/a.md"}, ""},
        {{"CLAUDE.md/x"}, ""},
    };
    for (const auto &example : cases)
        EXPECT_EQ(WorkspaceGit::message(example.paths, snapshot), example.message);
    EXPECT_EQ(WorkspaceGit::message({"a"}, WorkspaceGit::Snapshot{}), "");
}

} // namespace
} // namespace quorl
