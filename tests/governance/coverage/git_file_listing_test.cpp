#include "governance/coverage/git_file_listing.h"

#include "core/quorl_error.h"
#include "support/git_setup.h"
#include "workspace/workspace_git.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <unistd.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::setUpGit;
using testing::writeTestFile;

constexpr std::chrono::seconds listingTimeLimit{60};

// What the single listing of the whole folder prints, split at its NULs.
std::vector<std::string> wholeFolderListing(const fs::path &folder)
{
    const WorkspaceGit::Result result = WorkspaceGit::runKeepingBytes(
        folder, {"ls-files", "-z", "--cached", "--others", "--exclude-standard"}, true, listingTimeLimit);
    EXPECT_EQ(result.status, 0) << folder;
    std::vector<std::string> paths;
    std::size_t start = 0;
    while (start < result.output.size()) {
        const std::size_t end = std::min(result.output.find('\0', start), result.output.size());
        if (end > start)
            paths.push_back(result.output.substr(start, end - start));
        start = end + 1;
    }
    return paths;
}

class GitFileListingTest : public ::testing::Test {
protected:
    QTemporaryDir temporary;
    fs::path root = fs::canonical(fs::path(temporary.path().toStdString()));

    fs::path repository(const std::string &name)
    {
        const fs::path folder = root / name;
        fs::create_directories(folder);
        setUpGit(folder, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
        return folder;
    }
    static void commitAll(const fs::path &folder)
    {
        setUpGit(folder, {QStringLiteral("add"), QStringLiteral("-A")});
        setUpGit(folder, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("files")});
    }
};

// The listing runs as several searches, each over some of the folder's own
// entries; together they must print exactly what one search prints, in
// its order, whatever the ignore rules, nested repositories and names.
TEST_F(GitFileListingTest, ListsWhatOneListingOfTheWholeFolderPrints)
{
    const fs::path mixed = repository("mixed");
    writeTestFile(mixed / ".gitignore", "build/\n*.log\n!keep.log\n/only-top.txt\n");
    for (const char *file : {"README.md", "-dash.txt", "a b.txt", "*.txt", "[x].md", "only-top.txt", "a/one.c",
                             "a-b/two.c", "a.b/three.c", "a/deep/er/four.c", "src/.gitignore", "src/main.cpp",
                             "src/gen/made.cpp", "src/deeper/only-top.txt", "build/out.o", "debug.log", "keep.log",
                             "logs/keep.log", "logs/other.log", "secret/key.txt", ".hidden/file", "only-ignored/x.log"})
        writeTestFile(mixed / file, "x\n");
    writeTestFile(mixed / "src/.gitignore", "gen/\n");
    writeTestFile(mixed / ".git/info/exclude", "secret/\n");
    commitAll(mixed);
    // Untracked beside tracked, a tracked file in an ignored folder, a
    // repository of its own at the top and deeper, links, an empty folder.
    for (const char *file : {".quorl/project.json", "a/new.c", "zzz.txt", "src/new.cpp", "vendor/lib.c", "libs/inner/code.c", "libs/outer.c"})
        writeTestFile(mixed / file, "y\n");
    writeTestFile(mixed / "build/forced.o", "f\n");
    setUpGit(mixed, {QStringLiteral("add"), QStringLiteral("-f"), QStringLiteral("build/forced.o")});
    setUpGit(mixed / "vendor", {QStringLiteral("init"), QStringLiteral("-q")});
    setUpGit(mixed / "libs/inner", {QStringLiteral("init"), QStringLiteral("-q")});
    fs::create_directory_symlink("a", mixed / "linked");
    fs::create_symlink("README.md", mixed / "readme-link");
    fs::create_directories(mixed / "empty/inside");

    // A project inside a repository whose own rules reach into it.
    const fs::path outer = repository("outer");
    writeTestFile(outer / ".gitignore", "project/skipped/\n");
    for (const char *file : {"project/kept.txt", "project/skipped/gone.txt", "project/in/kept.md", "beside.txt"})
        writeTestFile(outer / file, "z\n");

    // A linked work tree, whose ".git" is a file.
    const fs::path linkedTree = root / "linked-tree";
    setUpGit(mixed, {QStringLiteral("worktree"), QStringLiteral("add"), QStringLiteral("-q"),
                     QString::fromStdString(linkedTree.string())});
    writeTestFile(linkedTree / "a/untracked.c", "u\n");

    // More folders than searches, so that some search takes several; and
    // more entries than are split, searched whole.
    const fs::path wide = repository("wide");
    for (int folder = 0; folder < 21; ++folder)
        writeTestFile(wide / ("folder" + std::to_string(folder)) / "file.txt", "w\n");
    writeTestFile(wide / "folder3/tracked.txt", "t\n");
    commitAll(wide);
    const fs::path widest = repository("widest");
    for (int file = 0; file < 1'100; ++file)
        writeTestFile(widest / ("file" + std::to_string(file)), "");
    writeTestFile(widest / "folder/inside.txt", "");

    // A monorepo's few packages, searched apart, with rules that reach
    // into them, a repository of its own among them and a folder of the
    // application's name that is not the top's.
    const fs::path monorepo = repository("monorepo");
    writeTestFile(monorepo / ".gitignore", "packages/*\n!packages/web\n!packages/api\n");
    for (const char *file : {"packages/web/src/app.ts", "packages/web/.gitignore", "packages/web/dist/out.js",
                             "packages/api/src/server.ts", "packages/api/.quorl/notes.md", "packages/old/gone.ts",
                             "packages/README.md", "apps/one/main.ts", "apps/two/main.ts", "tools/run.sh"})
        writeTestFile(monorepo / file, "m\n");
    writeTestFile(monorepo / "packages/web/.gitignore", "dist/\n");
    commitAll(monorepo);
    writeTestFile(monorepo / "packages/web/src/new.ts", "n\n");
    writeTestFile(monorepo / "apps/vendored/lib.c", "v\n");
    setUpGit(monorepo / "apps/vendored", {QStringLiteral("init"), QStringLiteral("-q")});

    const fs::path empty = repository("empty");

    for (const fs::path &folder : {mixed, outer / "project", linkedTree, wide, widest, monorepo, empty}) {
        const std::optional<GitFileListing> listing = listGitFiles(folder, listingTimeLimit);
        ASSERT_TRUE(listing) << folder;
        std::vector<std::string> expected = wholeFolderListing(folder);
        // The application's own folder is not searched: the scan drops it.
        std::erase_if(expected, [](const std::string &path) { return path.starts_with(".quorl/"); });
        EXPECT_EQ(std::vector<std::string>(listing->paths.begin(), listing->paths.end()), expected) << folder;
    }
    EXPECT_FALSE(listGitFiles(root, listingTimeLimit));
}

// Each search stays under the runner's cap, yet the whole listing passes it
// and fails as the one listing of the whole folder would.
TEST_F(GitFileListingTest, AListingPastTheCapTogetherFailsWithTheRunnersSentence)
{
    const fs::path project = repository("long-names");
    const std::string name(200, 'n');
    for (const char *top : {"first", "second"}) {
        fs::path deepest = project / top;
        for (int level = 0; level < 14; ++level)
            deepest /= name + std::to_string(level);
        fs::create_directories(deepest);
        for (int file = 0; file < 1'400; ++file)
            ::close(::open((deepest / (name + std::to_string(file))).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    }
    for (const auto &list : {std::function([&] { listGitFiles(project, listingTimeLimit); }),
                             std::function([&] { wholeFolderListing(project); })}) {
        try {
            list();
            ADD_FAILURE() << "no failure";
        } catch (const QuorlError &error) {
            EXPECT_EQ(error.message(), WorkspaceGit::outputTooLarge);
        }
    }
}

} // namespace
} // namespace quorl
