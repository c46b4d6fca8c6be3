#include "git_repository_fixture.h"

#include "support/run_task.h"

#include <fstream>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::failureSentence;
using testing::runTask;

class WorkspaceGitSnapshot : public testing::GitRepositoryFixture {
protected:
    WorkspaceGit::Snapshot snapshot(const fs::path &project)
    {
        return runTask(WorkspaceGit::shared().snapshot(project));
    }
    std::vector<std::string> paths(const WorkspaceGit::Snapshot &snapshot)
    {
        std::vector<std::string> listed;
        for (const auto &change : snapshot.changes)
            listed.push_back(change.path);
        return listed;
    }
    const WorkspaceGit::Category *category(const WorkspaceGit::Snapshot &snapshot, const std::string &id)
    {
        for (const auto &category : snapshot.categories)
            if (category.id == id)
                return &category;
        return nullptr;
    }
};

TEST_F(WorkspaceGitSnapshot, UnbornBranchNamesTheBranchWithoutHeadOrAhead)
{
    write("notes.txt", "one\n");
    const WorkspaceGit::Snapshot taken = snapshot(repository);
    EXPECT_EQ(taken.root, repository);
    EXPECT_EQ(taken.branch, "main");
    EXPECT_FALSE(taken.head);
    EXPECT_FALSE(taken.ahead);
    ASSERT_EQ(taken.changes.size(), 1u);
    EXPECT_EQ(taken.changes[0], (WorkspaceGit::Change{"notes.txt", "??", std::nullopt}));
}

TEST_F(WorkspaceGitSnapshot, ProjectBelowTheTopResolvesCategoriesAgainstTheTop)
{
    write("app/.quorl/project.json", R"({"storiesDirectory": "../shared/stories", "patternsDirectory": 7})");
    write("app/CLAUDE.md", "hello\n");
    commitAll("first");
    const WorkspaceGit::Snapshot taken = snapshot(repository / "app");
    EXPECT_EQ(taken.root, repository);
    EXPECT_EQ(taken.head, head());
    ASSERT_NE(category(taken, "patterns"), nullptr);
    EXPECT_EQ(category(taken, "patterns")->path, "app/.quorl/patterns");
    EXPECT_EQ(category(taken, "principles")->path, "app/docs");
    EXPECT_EQ(category(taken, "stories")->path, "shared/stories");
    EXPECT_EQ(category(taken, "claude")->path, "app/CLAUDE.md");
    EXPECT_FALSE(category(taken, "claude")->directory);
    EXPECT_EQ(category(taken, "settings")->path, "app/.quorl/project.json");
    EXPECT_EQ(taken.categories.front().id, "patterns");
    EXPECT_EQ(taken.categories.back().id, "settings");
}

TEST_F(WorkspaceGitSnapshot, ProjectReachedThroughALinkKeepsItsCategories)
{
    const fs::path link = fs::path(dir.path().toStdString()) / "link";
    fs::create_directory_symlink(repository, link);
    const WorkspaceGit::Snapshot taken = snapshot(link);
    EXPECT_EQ(taken.root, repository);
    EXPECT_EQ(taken.categories.size(), 6u);
}

// Git refuses a folder's pathspec beyond a link ("pathspec 'docs/' is
// beyond a symbolic link"); a library folder that is a link, even one
// that loops, must not take the whole page with it. A link is tracked as a
// link, so it is asked about as one.
TEST_F(WorkspaceGitSnapshot, ALibraryFolderThatIsALinkIsAskedAboutAsALink)
{
    write("notes.txt", "one\n");
    commitAll("first");
    fs::create_symlink("docs", repository / "docs");
    fs::create_directories(repository / "real-patterns");
    fs::create_directories(repository / ".quorl");
    fs::create_directory_symlink(repository / "real-patterns", repository / ".quorl/patterns");
    write(".gitignore", ".quorl/patterns\n");
    const WorkspaceGit::Snapshot taken = snapshot(repository);
    EXPECT_EQ(taken.ignored, (std::vector<std::string>{".quorl/patterns"}));
    EXPECT_NE(category(taken, "principles"), nullptr);
}

TEST_F(WorkspaceGitSnapshot, CategoriesOutsideTheRepositoryAreLeftOut)
{
    write(".quorl/project.json", R"({"patternsDirectory": "../elsewhere", "principlesDirectory": "/tmp"})");
    const WorkspaceGit::Snapshot taken = snapshot(repository);
    EXPECT_EQ(category(taken, "patterns"), nullptr);
    EXPECT_EQ(category(taken, "principles"), nullptr);
    EXPECT_NE(category(taken, "stories"), nullptr);
}

TEST_F(WorkspaceGitSnapshot, StagedRenameCarriesItsOldPathAndNamesKeepTheirCharacters)
{
    write("old name.txt", "text\n");
    commitAll("first");
    git({"mv", "old name.txt", "new name.txt"});
    const std::vector<std::string> odd{"quote\"d.txt", "tab\there.txt", "line\nfeed.txt", "späce ü.txt"};
    for (const std::string &name : odd)
        write(name, "x\n");
    const WorkspaceGit::Snapshot taken = snapshot(repository);
    std::vector<std::string> expected{"line\nfeed.txt", "new name.txt", "quote\"d.txt", "späce ü.txt", "tab\there.txt"};
    EXPECT_EQ(paths(taken), expected);
    const auto renamed = std::find_if(taken.changes.begin(), taken.changes.end(),
                                      [](const auto &change) { return change.path == "new name.txt"; });
    ASSERT_NE(renamed, taken.changes.end());
    EXPECT_EQ(renamed->code, "R ");
    EXPECT_EQ(renamed->oldPath, "old name.txt");
}

TEST_F(WorkspaceGitSnapshot, ChangesComeInFileBrowserOrder)
{
    for (const char *name : {"b.txt", "a10.txt", "A2.txt", "folder/inner/z.txt", "folder/a.txt"})
        write(name, "x\n");
    EXPECT_EQ(paths(snapshot(repository)),
              (std::vector<std::string>{"A2.txt", "a10.txt", "b.txt", "folder/a.txt", "folder/inner/z.txt"}));
}

TEST_F(WorkspaceGitSnapshot, DetachedHeadAndAheadAgainstMain)
{
    write("a.txt", "1\n");
    commitAll("first");
    EXPECT_EQ(snapshot(repository).ahead, 0);
    git({"checkout", "-q", "-b", "topic"});
    write("a.txt", "2\n");
    commitAll("second");
    write("a.txt", "3\n");
    commitAll("third");
    const WorkspaceGit::Snapshot onTopic = snapshot(repository);
    EXPECT_EQ(onTopic.branch, "topic");
    EXPECT_EQ(onTopic.ahead, 2);
    const std::string third = head();
    git({"checkout", "-q", "--detach"});
    const WorkspaceGit::Snapshot detached = snapshot(repository);
    EXPECT_EQ(detached.branch, "Detached HEAD");
    EXPECT_EQ(detached.head, third);
}

TEST_F(WorkspaceGitSnapshot, IgnoredCategoryIsListedWithoutItsSlash)
{
    write(".gitignore", "docs/\nCLAUDE.md\n");
    const WorkspaceGit::Snapshot taken = snapshot(repository);
    EXPECT_EQ(taken.ignored, (std::vector<std::string>{"docs", "CLAUDE.md"}));
}

TEST_F(WorkspaceGitSnapshot, NoRepositoryIsTheEmptySnapshotButADamagedOneFails)
{
    QTemporaryDir outside;
    const WorkspaceGit::Snapshot empty = snapshot(outside.path().toStdString());
    EXPECT_EQ(empty, WorkspaceGit::Snapshot{});

    const fs::path damaged = fs::path(outside.path().toStdString()) / "damaged";
    testing::writeTestFile(damaged / ".git", "gitdir: /nowhere/at/all\n");
    const std::string failure = failureSentence([&] { snapshot(damaged); });
    EXPECT_TRUE(failure.starts_with("Git rev-parse: ")) << failure;
}

TEST_F(WorkspaceGitSnapshot, MalformedSettingsFailTheSnapshotWithTheirSentences)
{
    const struct {
        std::string text;
        std::string sentence;
    } cases[] = {
        {"[1, 2]", "Invalid project settings."},
        {"\"text\"", "Invalid project settings."},
        {std::string(2'097'153, ' '), "Expected a regular file smaller than 2 MB."},
    };
    for (const auto &example : cases) {
        write(".quorl/project.json", example.text);
        EXPECT_EQ(failureSentence([&] { snapshot(repository); }), example.sentence);
    }
    // The Git page is no settings page: its sentence says which file to mend.
    write(".quorl/project.json", "{\"name\": ");
    EXPECT_EQ(failureSentence([&] { snapshot(repository); }),
              "The settings file ends early at byte 9 of " + (repository / ".quorl" / "project.json").string() + ".");
}

TEST_F(WorkspaceGitSnapshot, InitializeMakesTheFolderARepository)
{
    QTemporaryDir outside;
    const fs::path folder = outside.path().toStdString();
    runTask(WorkspaceGit::shared().initialize(folder));
    EXPECT_EQ(snapshot(folder).root, folder);
}

} // namespace
} // namespace quorl
