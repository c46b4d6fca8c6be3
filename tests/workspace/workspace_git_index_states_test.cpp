#include "git_repository_fixture.h"

#include "support/run_task.h"

#include <QProcess>

#include <algorithm>
#include <functional>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::failureSentence;
using testing::runTask;

// The states a person meets after working with git outside the program:
// a file removed from the index but kept, a repository inside the project,
// renames and type changes half staged. Each is listed as git means it and
// committed as exactly the changes chosen.
class WorkspaceGitIndexStates : public testing::GitRepositoryFixture {
protected:
    void SetUp() override
    {
        GitRepositoryFixture::SetUp();
        write("kept.txt", "kept\n");
        write("other.txt", "other\n");
        write("renamed.txt", renamed);
        commitAll("first");
        first = head();
    }
    // Long enough that an edited copy still reads as the same file.
    const std::string renamed = "one\ntwo\nthree\nfour\nfive\nsix\n";
    std::string first;
    std::vector<WorkspaceGit::Change> changes()
    {
        return runTask(WorkspaceGit::shared().snapshot(repository)).changes;
    }
    std::string commit(const std::set<std::string> &chosen)
    {
        const WorkspaceGit::Review review =
            runTask(WorkspaceGit::shared().prepare(repository, chosen, "Change"));
        return runTask(WorkspaceGit::shared().commit(review, repository, chosen));
    }
    std::string output(const std::vector<std::string> &arguments)
    {
        return WorkspaceGit::runKeepingBytes(repository, arguments, false, std::chrono::seconds(60)).output;
    }
    std::string committed() { return output({"show", "--format=", "--name-status", "-z", "-M", "HEAD"}); }
};

// Git lists the path twice, as a staged deletion and as an untracked file;
// it is one change, the removal, and a commit of it keeps the file on disk
// as git's own commit does.
TEST_F(WorkspaceGitIndexStates, AFileRemovedFromTheIndexButKeptIsListedOnceAndCommitsAsADeletion)
{
    for (const std::string name : {"removed.txt", "a \"quoted\" name\nover two lines"}) {
        SCOPED_TRACE(name);
        write(name, "removed\n");
        commitAll("tracked");
        git({"rm", "-q", "--cached", "--", name});
        EXPECT_EQ(changes(), (std::vector<WorkspaceGit::Change>{{name, "D ", std::nullopt}}));

        commit({name});
        EXPECT_EQ(committed(), "D" + std::string(1, '\0') + name + '\0');
        EXPECT_TRUE(fs::exists(repository / name));
        EXPECT_EQ(changes(), (std::vector<WorkspaceGit::Change>{{name, "??", std::nullopt}}));

        // Committed again from where it stands, it is tracked once more.
        commit({name});
        EXPECT_EQ(committed(), "A" + std::string(1, '\0') + name + '\0');
        EXPECT_TRUE(changes().empty());
    }
}

// Beside a change left out of the choice, the removal alone is committed.
TEST_F(WorkspaceGitIndexStates, ARemovalKeptOnDiskIsCommittedAloneBesideUnchosenChanges)
{
    git({"rm", "-q", "--cached", "kept.txt"});
    write("other.txt", "edited, not chosen\n");
    write("new.txt", "untracked, not chosen\n");
    commit({"kept.txt"});
    EXPECT_EQ(committed(), std::string("D\0kept.txt\0", 11));
    EXPECT_EQ(output({"status", "--porcelain"}), " M other.txt\n?? kept.txt\n?? new.txt\n");
}

// Git's commit of named paths takes each from the work tree, where the
// file still stands: with other work staged, the removal cannot be
// committed apart from it, and the review says so before anything moves.
TEST_F(WorkspaceGitIndexStates, ARemovalKeptOnDiskBesideOtherStagedWorkIsRefusedWithItsCause)
{
    git({"rm", "-q", "--cached", "kept.txt"});
    write("other.txt", "staged, not chosen\n");
    git({"add", "other.txt"});
    EXPECT_EQ(failureSentence([&] { commit({"kept.txt"}); }),
              "kept.txt is removed from Git but kept on disk, which Git commits only together with every staged "
              "file. Commit it using your Git client.");
    EXPECT_EQ(output({"status", "--porcelain"}), "D  kept.txt\nM  other.txt\n?? kept.txt\n");
    EXPECT_EQ(output({"rev-list", "--count", "HEAD"}), "1\n");
}

// The old name of a staged rename made again on disk is a new file of its
// own; the rename commits as a rename and leaves that file untracked.
TEST_F(WorkspaceGitIndexStates, ARenameWhoseOldNameIsBackOnDiskCommitsAsARename)
{
    git({"mv", "renamed.txt", "moved.txt"});
    write("renamed.txt", "a new file\n");
    write("other.txt", "edited, not chosen\n");
    EXPECT_EQ(changes(), (std::vector<WorkspaceGit::Change>{{"moved.txt", "R ", "renamed.txt"},
                                                            {"other.txt", " M", std::nullopt},
                                                            {"renamed.txt", "??", std::nullopt}}));
    commit({"moved.txt"});
    EXPECT_EQ(committed(), std::string("R100\0renamed.txt\0moved.txt\0", 27));
    EXPECT_EQ(output({"status", "--porcelain"}), " M other.txt\n?? renamed.txt\n");
}

// A repository inside the project that is no submodule: git lists the
// folder, not its files, and the review names it for what it is.
TEST_F(WorkspaceGitIndexStates, ANestedRepositoryIsRefusedAsARepositoryOfItsOwn)
{
    fs::create_directories(repository / "nested");
    testing::setUpGit(repository / "nested", {QStringLiteral("init"), QStringLiteral("-q")});
    write("nested/inside.txt", "inside\n");
    EXPECT_EQ(changes(), (std::vector<WorkspaceGit::Change>{{"nested/", "??", std::nullopt}}));
    EXPECT_EQ(failureSentence([&] { commit({"nested/"}); }),
              "nested/ is a Git repository of its own. Commit it using your Git client.");
}

// A repository inside the project that the project tracks as a submodule,
// changed only inside: git lists it as changed, but its commit is not, so
// there is nothing to commit; git says so on its standard output alone,
// and the person reads git's cause, not its status number.
TEST_F(WorkspaceGitIndexStates, ASubmoduleChangedOnlyInsideIsRefusedInGitsOwnWords)
{
    const fs::path nested = repository / "nested";
    fs::create_directories(nested);
    testing::setUpGit(nested, {QStringLiteral("init"), QStringLiteral("-q")});
    write("nested/inside.txt", "inside\n");
    testing::setUpGit(nested, {QStringLiteral("add"), QStringLiteral("inside.txt")});
    testing::setUpGit(nested, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("n")});
    git({"add", "nested"});
    git({"commit", "-q", "-m", "submodule"});
    write("nested/inside.txt", "edited inside\n");
    EXPECT_EQ(changes(), (std::vector<WorkspaceGit::Change>{{"nested", " M", std::nullopt}}));

    const std::string sentence = failureSentence([&] { commit({"nested"}); });
    EXPECT_TRUE(sentence.starts_with("Commit did not complete: Git commit: On branch main\n")) << sentence;
    EXPECT_NE(sentence.find("\nno changes added to commit"), std::string::npos) << sentence;
    EXPECT_TRUE(sentence.ends_with("\nYour message is retained. Selected files may remain staged; unrelated staged "
                                   "files were not included. Check history before retrying if a hook or signing step "
                                   "timed out."))
        << sentence;
    EXPECT_EQ(output({"rev-list", "--count", "HEAD"}), "2\n");
}

// The neighbouring states, each under a plain name and under names git
// would quote: listed with git's code, committed as the work tree has it.
TEST_F(WorkspaceGitIndexStates, HalfStagedStatesAreListedAndCommittedAsTheWorkTreeHasThem)
{
    const struct {
        const char *state;
        std::function<void(const std::string &)> make;
        std::string code;
        // What the commit's list of files holds for the name; none when
        // it leaves the name out.
        std::function<std::string(const std::string &)> committed;
    } cases[] = {
        {"renamed in the index, edited after",
         [this](const std::string &name) {
             git({"mv", "--", "renamed.txt", name});
             write(name, renamed + "seven\n");
         },
         "RM", [](const std::string &name) { return std::string("\0renamed.txt\0", 13) + name + '\0'; }},
        {"a file made a link", [this](const std::string &name) {
             write(name, "a file\n");
             commitAll("file");
             fs::remove(repository / name);
             fs::create_symlink("other.txt", repository / name);
         },
         " T", [](const std::string &name) { return "T" + std::string(1, '\0') + name + '\0'; }},
        {"added with intent", [this](const std::string &name) {
             write(name, "intent\n");
             git({"add", "-N", "--", name});
         },
         " A", [](const std::string &name) { return "A" + std::string(1, '\0') + name + '\0'; }},
        {"staged, then deleted beside an edit", [this](const std::string &name) {
             write(name, "short-lived\n");
             git({"add", "--", name});
             fs::remove(repository / name);
             write("other.txt", "edited\n");
         },
         "AD", nullptr},
    };
    for (const std::string name : {"plain.txt", "with space.txt", "a \"quote\".txt", "a line\nbreak.txt"})
        for (const auto &example : cases) {
            SCOPED_TRACE(example.state + (" " + name));
            example.make(name);
            const std::vector<WorkspaceGit::Change> listed = changes();
            const auto found = std::find_if(listed.begin(), listed.end(), [&name](const WorkspaceGit::Change &change) {
                return change.path == name;
            });
            ASSERT_NE(found, listed.end());
            EXPECT_EQ(found->code, example.code);
            std::set<std::string> chosen;
            for (const WorkspaceGit::Change &change : listed)
                chosen.insert(change.path);
            commit(chosen);
            const std::string shown = committed();
            if (example.committed)
                EXPECT_NE(shown.find(example.committed(name)), std::string::npos) << shown;
            else
                EXPECT_EQ(shown.find(name), std::string::npos) << shown;
            EXPECT_EQ(output({"status", "--porcelain"}), "");
            git({"reset", "-q", "--hard", first});
            git({"clean", "-q", "-f", "-d"});
        }
}

// A file added and deleted again leaves the commit nothing to record; git
// refused it with only its status, and the staging dropped what was staged.
TEST_F(WorkspaceGitIndexStates, AFileAddedAndDeletedAgainAloneIsRefusedWithItsCause)
{
    write("gone.txt", "short-lived\n");
    git({"add", "gone.txt"});
    fs::remove(repository / "gone.txt");
    EXPECT_EQ(failureSentence([&] { commit({"gone.txt"}); }),
              "Nothing to commit: the selected files were added and then deleted again.");
    EXPECT_EQ(output({"status", "--porcelain"}), "AD gone.txt\n");
}

// Every conflicted state is listed by its code and blocks the review, also
// under a name git would quote.
TEST_F(WorkspaceGitIndexStates, ConflictsAreListedByTheirCodesAndBlockTheReview)
{
    const std::string odd = "a \"quote\"\nand space.txt";
    git({"checkout", "-q", "-b", "side"});
    write("other.txt", "side\n");
    write("both.txt", "side\n");
    write(odd, "side\n");
    write("kept.txt", "side\n");
    commitAll("side");
    git({"checkout", "-q", "main"});
    write("other.txt", "main\n");
    write("both.txt", "main\n");
    write(odd, "main\n");
    git({"rm", "-q", "kept.txt"});
    commitAll("main");
    QProcess merge;
    merge.setWorkingDirectory(QString::fromStdString(repository.string()));
    merge.start(QStringLiteral("/usr/bin/git"),
                {QStringLiteral("merge"), QStringLiteral("-q"), QStringLiteral("side")});
    merge.waitForFinished();
    EXPECT_EQ(changes(), (std::vector<WorkspaceGit::Change>{{odd, "AA", std::nullopt},
                                                            {"both.txt", "AA", std::nullopt},
                                                            {"kept.txt", "DU", std::nullopt},
                                                            {"other.txt", "UU", std::nullopt}}));
    for (const std::string &chosen : {odd, std::string("kept.txt")})
        EXPECT_EQ(failureSentence([&] { commit({chosen}); }), "Resolve repository conflicts before committing.");
}

} // namespace
} // namespace quorl
