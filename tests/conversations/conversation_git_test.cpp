#include "conversations/conversation_file_list.h"
#include "conversations/conversation_git.h"
#include "support/git_setup.h"
#include "support/manual_clock.h"
#include "support/run_task.h"
#include "support/test_paths.h"
#include "support/wait_until.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A repository with one commit in a temporary folder.
class Repository {
public:
    Repository() : root(fs::canonical(temporary.path().toStdString()))
    {
        setUpGit(root, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
        commit("README.md", "shop\n");
    }

    void commit(const std::string &file, const std::string &text)
    {
        writeTestFile(root / file, text);
        setUpGit(root, {QStringLiteral("add"), QStringLiteral("--"), QString::fromStdString(file)});
        setUpGit(root, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("Change")});
    }

    QTemporaryDir temporary;
    fs::path root;
};

// The sentence of a failed read, or "(read)" when it went through.
template<typename T>
std::string failure(QCoro::Task<T> task)
{
    try {
        runTask(std::move(task));
    } catch (const std::exception &error) {
        return error.what();
    }
    return "(read)";
}

class ConversationGitTest : public ::testing::Test {
protected:
    ManualClock clock;
    ConversationGit reads{clock};
    ConversationGit fake{clock, testSourcePath("fakes/fake_git.py")};
};

TEST_F(ConversationGitTest, RenamesAndCopiesSwallowTheirSourceRecords)
{
    Repository repository;
    std::string lines;
    for (int line = 1; line <= 40; ++line)
        lines += "line " + std::to_string(line) + "\n";
    repository.commit("a.txt", lines);
    repository.commit("old.txt", lines + "old\n");
    repository.commit("notes.md", "notes\n");
    setUpGit(repository.root, {QStringLiteral("config"), QStringLiteral("status.renames"), QStringLiteral("copies")});
    writeTestFile(repository.root / "b.txt", lines);
    writeTestFile(repository.root / "a.txt", lines + "more\n");
    setUpGit(repository.root, {QStringLiteral("add"), QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    setUpGit(repository.root, {QStringLiteral("mv"), QStringLiteral("old.txt"), QStringLiteral("new.txt")});
    writeTestFile(repository.root / "notes.md", "notes\nchanged\n");

    const ConversationGitSnapshot snapshot = runTask(reads.snapshot(repository.root.string()));

    const std::map<std::string, std::string> expected{
        {"a.txt", "M "}, {"b.txt", "C "}, {"new.txt", "R "}, {"notes.md", " M"}};
    EXPECT_EQ(snapshot.status, expected);
    EXPECT_EQ(snapshot.branch, "main");
    EXPECT_EQ(snapshot.repositoryRoot, repository.root.string());
}

TEST_F(ConversationGitTest, UntrackedPathsStayWholeFileByFile)
{
    Repository repository;
    writeTestFile(repository.root / "with blank.txt", "a\n");
    writeTestFile(repository.root / "line\nbreak.txt", "b\n");
    writeTestFile(repository.root / "new folder" / "deep" / "file.txt", "c\n");

    const ConversationGitSnapshot snapshot = runTask(reads.snapshot(repository.root.string()));

    const std::map<std::string, std::string> expected{
        {"line\nbreak.txt", "??"}, {"new folder/deep/file.txt", "??"}, {"with blank.txt", "??"}};
    EXPECT_EQ(snapshot.status, expected);
}

// The index states a person leaves after working with git by hand, each
// read as the Git page lists it: a file removed from the index but kept on
// disk, which git lists both as removed and as untracked, is the removal.
TEST_F(ConversationGitTest, IndexStatesReadAsTheGitPageListsThem)
{
    Repository repository;
    const std::string lines = "one\ntwo\nthree\nfour\nfive\nsix\n";
    const std::string quoted = "a \"quoted\" name\nover two lines";
    repository.commit("conflict.txt", "base\n");
    repository.commit("renamed.txt", lines);
    repository.commit("removed.txt", "removed\n");
    repository.commit(quoted, "removed\n");
    repository.commit("link.txt", "a file\n");
    const auto git = [&repository](const QStringList &arguments) { setUpGit(repository.root, arguments); };
    git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("side")});
    repository.commit("conflict.txt", "side\n");
    git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("main")});
    repository.commit("conflict.txt", "main\n");
    QProcess merge;
    merge.setWorkingDirectory(QString::fromStdString(repository.root.string()));
    merge.start(QStringLiteral("/usr/bin/git"), {QStringLiteral("merge"), QStringLiteral("-q"), QStringLiteral("side")});
    ASSERT_TRUE(merge.waitForFinished());
    ASSERT_EQ(merge.exitCode(), 1);
    for (const std::string &removed : {std::string("removed.txt"), quoted})
        git({QStringLiteral("rm"), QStringLiteral("-q"), QStringLiteral("--cached"), QStringLiteral("--"),
             QString::fromStdString(removed)});
    git({QStringLiteral("mv"), QStringLiteral("renamed.txt"), QStringLiteral("moved.txt")});
    writeTestFile(repository.root / "moved.txt", lines + "seven\n");
    writeTestFile(repository.root / "added.txt", "short-lived\n");
    git({QStringLiteral("add"), QStringLiteral("added.txt")});
    fs::remove(repository.root / "added.txt");
    fs::remove(repository.root / "link.txt");
    fs::create_symlink("moved.txt", repository.root / "link.txt");

    const ConversationGitSnapshot snapshot = runTask(reads.snapshot(repository.root.string()));

    const std::map<std::string, std::string> expected{{quoted, "D "},          {"added.txt", "AD"},
                                                      {"conflict.txt", "UU"},  {"link.txt", " T"},
                                                      {"moved.txt", "RM"},     {"removed.txt", "D "}};
    EXPECT_EQ(snapshot.status, expected);
    const std::string project = repository.root.string();
    const std::pair<std::string, std::string> labels[] = {
        {quoted, "Deleted"},         {"added.txt", "Deleted"},          {"conflict.txt", "Conflict"},
        {"link.txt", "Working changes"}, {"moved.txt", "Renamed"},     {"removed.txt", "Deleted"},
        {"renamed.txt", "No git changes"}};
    for (const auto &[path, label] : labels)
        EXPECT_EQ(ConversationFileList::statusLabel(path, snapshot, project), label) << path;
}

TEST_F(ConversationGitTest, ADetachedHeadHasNoBranchName)
{
    Repository repository;
    setUpGit(repository.root, {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("--detach")});

    EXPECT_EQ(runTask(reads.snapshot(repository.root.string())).branch, "Detached HEAD");
}

TEST_F(ConversationGitTest, InheritedGitVariablesDoNotRedirectTheReads)
{
    Repository project;
    Repository other;
    writeTestFile(project.root / "mine.txt", "mine\n");
    writeTestFile(other.root / "theirs.txt", "theirs\n");
    ::setenv("GIT_DIR", (other.root / ".git").c_str(), 1);
    ::setenv("GIT_WORK_TREE", other.root.c_str(), 1);
    std::optional<ConversationGitSnapshot> snapshot;
    std::string failed;
    try {
        snapshot = runTask(reads.snapshot(project.root.string()));
    } catch (const std::exception &error) {
        failed = error.what();
    }
    ::unsetenv("GIT_DIR");
    ::unsetenv("GIT_WORK_TREE");

    ASSERT_TRUE(snapshot) << failed;
    EXPECT_EQ(snapshot->repositoryRoot, project.root.string());
    EXPECT_EQ(snapshot->status, (std::map<std::string, std::string>{{"mine.txt", "??"}}));
}

TEST_F(ConversationGitTest, AProjectInASubFolderReadsTheStatusOfItsFiles)
{
    Repository repository;
    repository.commit("app/src/main.c", "int main;\n");
    repository.commit("app/README.md", "app\n");
    writeTestFile(repository.root / "app" / "src" / "main.c", "int main(void);\n");
    writeTestFile(repository.root / "app" / "notes.txt", "new\n");
    const std::string project = (repository.root / "app").string();

    const ConversationGitSnapshot snapshot = runTask(reads.snapshot(project));

    const std::vector<std::string> listed =
        ConversationFileList::paths({project + "/src/main.c", "notes.txt", project + "/README.md"}, project);
    ASSERT_EQ(listed, (std::vector<std::string>{"README.md", "notes.txt", "src/main.c"}));
    std::vector<std::string> labels;
    for (const std::string &path : listed)
        labels.push_back(ConversationFileList::statusLabel(path, snapshot, project));
    EXPECT_EQ(labels, (std::vector<std::string>{"No git changes", "Untracked", "Working changes"}));
}

// Git names the top level by its real path; a project folder opened through
// a link, to the top or to a folder below it, still finds its files there.
TEST_F(ConversationGitTest, AProjectReachedThroughALinkReadsTheStatusOfItsFiles)
{
    Repository repository;
    repository.commit("app/src/main.c", "int main;\n");
    writeTestFile(repository.root / "app" / "src" / "main.c", "int main(void);\n");
    writeTestFile(repository.root / "app" / "notes.txt", "new\n");
    QTemporaryDir links;
    const fs::path linked = fs::path(links.path().toStdString()) / "linked";
    const fs::path linkedApp = fs::path(links.path().toStdString()) / "app";
    fs::create_directory_symlink(repository.root, linked);
    fs::create_directory_symlink(repository.root / "app", linkedApp);
    const std::vector<std::pair<std::string, std::string>> projects{{(linked / "app").string(), "through its parent"},
                                                                    {linkedApp.string(), "itself a link"}};
    for (const auto &[project, how] : projects) {
        const ConversationGitSnapshot snapshot = runTask(reads.snapshot(project));
        std::vector<std::string> labels;
        for (const std::string &path : ConversationFileList::paths({project + "/src/main.c", "notes.txt"}, project))
            labels.push_back(ConversationFileList::statusLabel(path, snapshot, project));
        EXPECT_EQ(labels, (std::vector<std::string>{"Untracked", "Working changes"})) << how;
    }
}

TEST_F(ConversationGitTest, DiffsOfEachViewAndOfPathsTakenLiterally)
{
    Repository repository;
    repository.commit("staged.txt", "one\n");
    repository.commit("working.txt", "one\n");
    writeTestFile(repository.root / "staged.txt", "two\n");
    setUpGit(repository.root, {QStringLiteral("add"), QStringLiteral("staged.txt")});
    writeTestFile(repository.root / "working.txt", "two\n");
    writeTestFile(repository.root / "untracked.txt", "new\n");
    struct Case {
        std::string path;
        bool staged;
        bool hasDiff;
    };
    const std::vector<Case> cases{
        {"staged.txt", true, true},     {"staged.txt", false, false}, {"working.txt", false, true},
        {"working.txt", true, false},   {"untracked.txt", false, false}, {"untracked.txt", true, false},
        // A pathspec would match both changed files.
        {"*.txt", false, false},
    };
    for (const Case &test : cases) {
        const std::string text = runTask(reads.diff(repository.root.string(), test.path, test.staged));
        EXPECT_EQ(!text.empty(), test.hasDiff) << test.path << (test.staged ? " staged" : " working");
        if (test.hasDiff) {
            EXPECT_NE(text.find("+two\n"), std::string::npos) << text;
        }
    }
}

TEST_F(ConversationGitTest, OutputIsCappedAtTwoMebibytes)
{
    QTemporaryDir folder;
    const std::string limit = std::to_string(ConversationGit::outputLimit);
    const std::string over = std::to_string(ConversationGit::outputLimit + 1);

    EXPECT_EQ(runTask(fake.diff(folder.path().toStdString(), "bytes:" + limit, false)).size(),
              ConversationGit::outputLimit);
    EXPECT_EQ(failure(fake.diff(folder.path().toStdString(), "bytes:" + over, false)),
              "This diff is too large to preview. Open the file to inspect it.");
}

TEST_F(ConversationGitTest, GitsOwnErrorsReachTheCallerCutToSixHundredCharacters)
{
    Repository repository;
    QTemporaryDir elsewhere;
    std::string component;
    for (int index = 0; index < 120; ++index)
        component += "é";
    const std::string outside = elsewhere.path().toStdString() + "/" + component + "/" + component + "/" + component
        + "/" + component + "/" + component + "/" + component;
    // Git names a folder outside the repository twice in its refusal.
    fs::create_directories(outside);

    const QString cut = QString::fromStdString(failure(reads.diff(repository.root.string(), outside, false)));

    EXPECT_TRUE(cut.startsWith(QStringLiteral("fatal: "))) << cut.toStdString();
    EXPECT_EQ(cut.size(), ConversationGit::errorCharacters);

    QTemporaryDir plain;
    EXPECT_TRUE(QString::fromStdString(failure(reads.snapshot(plain.path().toStdString())))
                    .startsWith(QStringLiteral("fatal: not a git repository")));
}

TEST_F(ConversationGitTest, AGitThatCannotBeStartedIsALaunchFailure)
{
    QTemporaryDir folder;
    ConversationGit missing(clock, folder.path().toStdString() + "/no-git");

    EXPECT_THROW(runTask(missing.snapshot(folder.path().toStdString())), std::system_error);
}

// The pid a fake git wrote once it was ready for signals.
pid_t readyFake(const QTemporaryDir &folder)
{
    pid_t pid = 0;
    std::ifstream(folder.path().toStdString() + "/ready") >> pid;
    return pid;
}

TEST_F(ConversationGitTest, AGitThatOverrunsTheLimitIsStoppedAndKilledAfterTheGrace)
{
    struct Case {
        const char *fake;
        // Clock steps after which the read has ended.
        std::vector<Duration> steps;
    };
    const std::vector<Case> cases{
        {"obedient", {ConversationGit::timeLimit}},
        {"stubborn", {ConversationGit::timeLimit, ConversationGit::killGrace}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.fake);
        QTemporaryDir folder;
        std::optional<std::string> result;
        auto reading = [&]() -> QCoro::Task<void> {
            QCoro::Task<std::string> diff = fake.diff(folder.path().toStdString(), test.fake, false);
            try {
                result = co_await std::move(diff);
            } catch (const std::exception &error) {
                result = error.what();
            }
        };
        QCoro::Task<void> running = reading();
        ASSERT_TRUE(waitUntil([&] { return readyFake(folder) > 0; }));
        const pid_t pid = readyFake(folder);
        for (std::size_t step = 0; step + 1 < test.steps.size(); ++step) {
            clock.advance(test.steps[step]);
            EXPECT_FALSE(waitUntil([&] { return result.has_value(); }, 300ms));
        }
        clock.advance(test.steps.back());
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
        EXPECT_EQ(*result, "Git did not finish reading this project.");
        errno = 0;
        EXPECT_EQ(::kill(pid, 0), -1);
        EXPECT_EQ(errno, ESRCH);
        EXPECT_EQ(clock.pendingCount(), 0u);
    }
}

// The reads' owner may drop the git while a read runs; the read goes on
// from what it took at its start.
TEST_F(ConversationGitTest, ASnapshotOutlivesTheGitThatStartedIt)
{
    Repository repository;
    auto git = std::make_unique<ConversationGit>(clock);
    QCoro::Task<ConversationGitSnapshot> reading = git->snapshot(repository.root.string());
    git.reset();
    const ConversationGitSnapshot snapshot = runTask(std::move(reading));
    EXPECT_EQ(snapshot.branch, "main");
    EXPECT_EQ(snapshot.repositoryRoot, repository.root.string());
    EXPECT_TRUE(snapshot.status.empty());
}

TEST(ConversationGitPathTest, PathsInsideTheProjectBecomeRelative)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {"/work/app/src/main.c", "src/main.c"}, {"src/../README.md", "README.md"},
        {"/work/app/./lib/x", "lib/x"},          {"/work/other/file", "/work/other/file"},
        {"/work/app", "/work/app"},              {"/work/application/x", "/work/application/x"},
        {"lib/../../other/y", "/work/other/y"},  {"/work/app/dir/", "dir"},
    };
    for (const std::string project : {"/work/app", "/work/app/"})
        for (const auto &[path, expected] : cases)
            EXPECT_EQ(ConversationGit::relativePath(path, project), expected) << path << " in " << project;
}

} // namespace
} // namespace quorl::testing
