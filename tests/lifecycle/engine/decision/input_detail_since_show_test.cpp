#include "lifecycle/engine/decision/input_detail.h"
#include "lifecycle/engine/lifecycle_engine.h"

#include "record_builders.h"
#include "support/git_setup.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// A story whose worktree is a real repository with one commit, the show's.
class SinceShow : public RecordFixture {
protected:
    std::filesystem::path worktree = pathIn(directory, "worktree");
    Item story = itemRecord("Sign-in screen", Resolution::story);
    Show show = showRecord(QUuid::createUuid(), QUuid::createUuid(), QUuid::createUuid(), "");
    int gitRuns = 0;
    std::vector<std::vector<std::string>> gitArguments;

    void SetUp() override
    {
        std::filesystem::create_directories(worktree);
        setUpGit(worktree, {QStringLiteral("init"), QStringLiteral("-q")});
        commit("first");
        show.commitSHA = head();
        story.environmentID = add(environmentRecord(1, worktree.string())).id;
    }
    void commit(const std::string &text)
    {
        writeTestFile(worktree / "file.txt", text);
        setUpGit(worktree, {QStringLiteral("add"), QStringLiteral(".")});
        setUpGit(worktree, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"),
                            QString::fromStdString(text)});
    }
    std::string head()
    {
        QProcess process;
        process.setWorkingDirectory(QString::fromStdString(worktree.string()));
        process.start(QStringLiteral("/usr/bin/git"), {QStringLiteral("rev-parse"), QStringLiteral("HEAD")});
        process.waitForFinished(60'000);
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed().toStdString();
    }
    std::optional<std::string> since()
    {
        // The real runner, counted.
        InputDetail::GitRun counted = [this](std::filesystem::path folder, std::vector<std::string> arguments) {
            ++gitRuns;
            gitArguments.push_back(arguments);
            return LifecycleEngine::git(std::move(folder), std::move(arguments));
        };
        return runTask(InputDetail::sinceShowOf(show, story, store, counted));
    }
};

TEST_F(SinceShow, CountsTheCommitsAfterTheShow)
{
    EXPECT_EQ(since(), std::nullopt);
    commit("second");
    EXPECT_EQ(since(), "Since the show: 1 commit.");
    commit("third");
    commit("fourth");
    EXPECT_EQ(since(), "Since the show: 3 commits.");
    EXPECT_EQ(gitArguments.back(),
              (std::vector<std::string>{"rev-list", "--count", "--end-of-options", show.commitSHA + "..HEAD"}));
    // The default runner is the engine's.
    EXPECT_EQ(runTask(InputDetail::sinceShowOf(show, story, store)), "Since the show: 3 commits.");
}

TEST_F(SinceShow, GivesNoLineWhenNothingCanBeCounted)
{
    commit("second");
    show.commitSHA = "abcdef0123456789abcdef0123456789abcdef01";
    EXPECT_EQ(since(), std::nullopt);
    EXPECT_EQ(gitRuns, 1);

    Item without = story;
    without.environmentID.reset();
    EXPECT_EQ(runTask(InputDetail::sinceShowOf(show, without, store, [this](std::filesystem::path folder,
                                                                          std::vector<std::string> arguments) {
                  ++gitRuns;
                  return LifecycleEngine::git(std::move(folder), std::move(arguments));
              })),
              std::nullopt);
    EXPECT_EQ(gitRuns, 1);
}

TEST_F(SinceShow, NeverStartsGitForAGoneFolderOrAnUnsafeCommit)
{
    commit("second");
    const std::string real = show.commitSHA;
    for (const std::string &commit : {std::string("--output=x"), real + "\nHEAD", std::string("abc"), std::string("HEAD~1"),
                                     std::string(65, 'a')}) {
        show.commitSHA = commit;
        EXPECT_EQ(since(), std::nullopt) << commit;
    }
    EXPECT_EQ(gitRuns, 0);
    EXPECT_FALSE(std::filesystem::exists(worktree / "x"));

    show.commitSHA = real;
    std::filesystem::remove_all(worktree);
    EXPECT_EQ(since(), std::nullopt);
    Item deleted = story;
    remove<Environment>(*story.environmentID);
    EXPECT_EQ(runTask(InputDetail::sinceShowOf(show, deleted, store)), std::nullopt);
    EXPECT_EQ(gitRuns, 0);
}

} // namespace
} // namespace quorl::testing
