#include "git_repository_fixture.h"

#include "support/run_task.h"

namespace quorl {
namespace {

using testing::failureSentence;
using testing::runTask;

class WorkspaceGitHistory : public testing::GitRepositoryFixture {
protected:
    std::vector<WorkspaceGit::Commit> history(std::int64_t skip, std::int64_t limit,
                                              std::optional<std::string> path = std::nullopt)
    {
        return runTask(WorkspaceGit::shared().history(repository, skip, limit, std::move(path)));
    }
    std::vector<WorkspaceGit::CommitFile> files(const WorkspaceGit::Commit &commit)
    {
        return runTask(WorkspaceGit::shared().files(repository, commit));
    }
    std::string diff(const std::string &commit, const std::string &path)
    {
        return runTask(WorkspaceGit::shared().diff(repository, commit, path));
    }
};

TEST_F(WorkspaceGitHistory, UnbornBranchHasNoHistory)
{
    EXPECT_TRUE(history(0, 50).empty());
}

TEST_F(WorkspaceGitHistory, CommitsComeNewestFirstWithTheirFields)
{
    write("a.txt", "1\n");
    commitAll("First subject");
    write("a.txt", "2\n");
    git({"add", "-A"});
    git({"commit", "-q", "-m", "Second subject", "-m", "The body line.\n\n\n"});
    git({"tag", "v1"});
    const std::vector<WorkspaceGit::Commit> commits = history(0, 50);
    ASSERT_EQ(commits.size(), 2u);
    EXPECT_EQ(commits[0].id, head());
    EXPECT_EQ(commits[0].subject, "Second subject");
    EXPECT_EQ(commits[0].body, "The body line.");
    EXPECT_EQ(commits[0].author, "Quorl Test");
    EXPECT_NE(commits[0].refs.find("tag: v1"), std::string::npos);
    EXPECT_EQ(commits[0].parents, commits[1].id);
    EXPECT_EQ(commits[1].body, "");
    EXPECT_EQ(commits[1].parents, "");
    EXPECT_EQ(commits[0].date.size(), 25u) << commits[0].date;
}

// The person's own settings for their log print signatures before each
// commit and write messages in another encoding; the history reads the
// same fields under them. The signature is one no key made: git reports
// it as "No signature" all the same.
TEST_F(WorkspaceGitHistory, ThePersonsLogSettingsChangeNoField)
{
    write("a.txt", "1\n");
    commitAll("Base");
    const std::string base = head();
    const std::string tree =
        WorkspaceGit::run(repository, {"rev-parse", "HEAD^{tree}"}, false, std::chrono::seconds(60)).output.substr(0, 40);
    write("signed", "tree " + tree + "\nparent " + base
                        + "\nauthor Quorl Test <test@quorl.invalid> 1700000000 +0000\n"
                          "committer Quorl Test <test@quorl.invalid> 1700000000 +0000\n"
                          "gpgsig -----BEGIN SSH SIGNATURE-----\n U1NIU0lH\n -----END SSH SIGNATURE-----\n"
                          "\nCafé signé\n");
    const std::string signedCommit = WorkspaceGit::run(repository, {"hash-object", "-t", "commit", "-w", "signed"},
                                                       false, std::chrono::seconds(60))
                                         .output.substr(0, 40);
    git({"update-ref", "refs/heads/main", signedCommit});
    git({"config", "log.showSignature", "true"});
    git({"config", "i18n.logOutputEncoding", "ISO-8859-1"});

    const std::vector<WorkspaceGit::Commit> commits = history(0, 50);
    ASSERT_EQ(commits.size(), 2u);
    EXPECT_EQ(commits[0].id, signedCommit);
    EXPECT_EQ(commits[0].subject, "Café signé");
    EXPECT_EQ(commits[0].parents, base);
    EXPECT_EQ(commits[1].id, base);
    EXPECT_EQ(failureSentence([&] { files(commits[0]); }), "");
}

TEST_F(WorkspaceGitHistory, LimitAndSkipAreClampedAndAPathFollowsRenames)
{
    for (int index = 0; index < 3; ++index) {
        write("other.txt", std::to_string(index));
        commitAll("other " + std::to_string(index));
    }
    write("before.txt", "content that stays the same\nover several lines\nso git sees a rename\n");
    commitAll("add before");
    git({"mv", "before.txt", "after.txt"});
    commitAll("rename");
    EXPECT_EQ(history(0, 0).size(), 1u);
    EXPECT_EQ(history(-4, 1000).size(), 5u);
    EXPECT_EQ(history(4, 50).front().subject, "other 0");
    const std::vector<WorkspaceGit::Commit> followed = history(0, 50, "after.txt");
    ASSERT_EQ(followed.size(), 2u);
    EXPECT_EQ(followed[0].subject, "rename");
    EXPECT_EQ(followed[1].subject, "add before");
}

TEST_F(WorkspaceGitHistory, FilesListCountsRenamesBinariesAndTabs)
{
    write("text.txt", "a\nb\n");
    write("moved.txt", "content that stays the same\nover several lines\nso git sees a rename\n");
    commitAll("first");
    const std::vector<WorkspaceGit::CommitFile> root = files(history(0, 1).front());
    EXPECT_EQ(root.size(), 2u);

    git({"mv", "moved.txt", "renamed.txt"});
    write("text.txt", "a\nc\nd\n");
    write("picture.bin", std::string("\0\1\2\3", 4));
    write("tab\tname.txt", "x\n");
    commitAll("second");
    const std::vector<WorkspaceGit::CommitFile> listed = files(history(0, 1).front());
    const std::vector<WorkspaceGit::CommitFile> expected{
        {"picture.bin", std::nullopt, std::nullopt, std::nullopt},
        {"renamed.txt", "moved.txt", 0, 0},
        {"tab\tname.txt", std::nullopt, 1, 0},
        {"text.txt", std::nullopt, 2, 1},
    };
    EXPECT_EQ(listed, expected);
}

TEST_F(WorkspaceGitHistory, NameThatIsNotUTF8ListsItsOwnBytesAndOpensItsPatch)
{
    const std::string name = "bad\xff\xfename.txt";
    write("plain.txt", "one\n");
    commitAll("first");
    write(name, "content that stays the same\nover several lines\nso git sees a rename\n");
    commitAll("second");
    const std::vector<WorkspaceGit::CommitFile> added = files(history(0, 1).front());
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].path, name);
    EXPECT_NE(diff(head(), added[0].path).find("+over several lines"), std::string::npos);

    std::filesystem::rename(repository / name, repository / "moved\xfe.txt");
    commitAll("third");
    const std::vector<WorkspaceGit::CommitFile> moved = files(history(0, 1).front());
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0], (WorkspaceGit::CommitFile{"moved\xfe.txt", name, 0, 0}));
}

TEST_F(WorkspaceGitHistory, MergeCommitListsNoFilesAndIdsAreChecked)
{
    WorkspaceGit::Commit merge{std::string(40, 'a'), "", "", "", std::string(40, 'b') + " " + std::string(40, 'c'), "", ""};
    EXPECT_TRUE(files(merge).empty());
    const struct {
        std::string id;
        bool valid;
    } ids[] = {{std::string(39, 'a'), false}, {std::string(40, 'A'), false}, {"--output=x" + std::string(40, 'a'), false},
               {std::string(65, 'a'), false}, {std::string(64, 'a'), true}};
    for (const auto &example : ids) {
        WorkspaceGit::Commit commit{example.id, "", "", "", "", "", ""};
        const std::string failure = failureSentence([&] { files(commit); });
        if (example.valid)
            EXPECT_NE(failure, "Invalid commit identity.") << example.id;
        else
            EXPECT_EQ(failure, "Invalid commit identity.") << example.id;
        EXPECT_EQ(failureSentence([&] { diff(example.id, "a.txt"); }) == "Invalid commit identity.", !example.valid);
    }
}

TEST_F(WorkspaceGitHistory, DiffIsThePatchOfOneFile)
{
    write("a.txt", "one\n");
    write("b.txt", "two\n");
    commitAll("first");
    write("a.txt", "one\nmore\n");
    commitAll("second");
    const std::string patch = diff(head(), "a.txt");
    EXPECT_NE(patch.find("+more"), std::string::npos);
    EXPECT_EQ(patch.find("commit "), std::string::npos);
    EXPECT_EQ(diff(head(), "b.txt"), "");
}

} // namespace
} // namespace quorl
