#include "governance/coverage/coverage_scanner.h"

#include "core/quorl_error.h"
#include "governance/coverage/coverage_test_support.h"
#include "governance/governance_project_library.h"
#include "support/child_processes.h"
#include "support/git_setup.h"
#include "support/manual_clock.h"
#include "support/run_task.h"
#include "support/wait_until.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::runTask;
using testing::setUpGit;
using testing::writeTestFile;

class CoverageScannerTest : public ::testing::Test {
protected:
    QTemporaryDir temporary;
    fs::path root = fs::canonical(fs::path(temporary.path().toStdString()));
    testing::ManualClock clock;
    std::shared_ptr<GovernanceLibrary> library =
        std::make_shared<GovernanceProjectLibrary>(testing::coverageMatcherSetup());

    CoverageScan scanOf(const fs::path &project, std::vector<GovernanceItem> items = {})
    {
        return runTask(CoverageScanner::scan(library, clock, project, std::move(items)));
    }
    static std::vector<std::string> pathsOf(const CoverageScan &scan)
    {
        std::vector<std::string> paths;
        for (const CoverageFile &file : scan.files)
            paths.push_back(file.path);
        return paths;
    }
    fs::path gitProject(const std::string &name)
    {
        const fs::path project = root / name;
        fs::create_directories(project);
        setUpGit(project, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
        return project;
    }
    static void commitAll(const fs::path &project, const char *message)
    {
        setUpGit(project, {QStringLiteral("add"), QStringLiteral("-A")});
        setUpGit(project, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"),
                           QString::fromUtf8(message)});
    }
};

TEST_F(CoverageScannerTest, ListsWhatGitOrTheWalkGivesAndNothingOutsideTheProject)
{
    // Ignored, untracked, the application's own folder, a tracked link.
    const fs::path plain = gitProject("plain");
    writeTestFile(plain / ".gitignore", "build/\n");
    writeTestFile(plain / "src/main.cpp", "int main() {}\n");
    writeTestFile(plain / "build/out.o", "x");
    writeTestFile(plain / ".quorl/project.json", "{}");
    writeTestFile(plain / "README.md", "hello\n");
    fs::create_symlink("README.md", plain / "readme-link.md");
    commitAll(plain, "first");
    writeTestFile(plain / "notes.txt", "untracked\n");

    // A path git prints once per side of a conflict.
    const fs::path conflicted = gitProject("conflicted");
    writeTestFile(conflicted / "shared.txt", "base\n");
    commitAll(conflicted, "base");
    setUpGit(conflicted, {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("side")});
    writeTestFile(conflicted / "shared.txt", "side\n");
    commitAll(conflicted, "side");
    setUpGit(conflicted, {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("main")});
    writeTestFile(conflicted / "shared.txt", "main\n");
    commitAll(conflicted, "main");
    ASSERT_NE(testing::gitAllowingFailure(conflicted, {QStringLiteral("merge"), QStringLiteral("-q"),
                                                       QStringLiteral("side")}),
              0);

    const fs::path empty = gitProject("empty");
    writeTestFile(empty / ".quorl/project.json", "{}");

    // A tracked folder later replaced by a link to a folder elsewhere.
    const fs::path replaced = gitProject("replaced");
    writeTestFile(replaced / "lib/secret.txt", "inside\n");
    writeTestFile(replaced / "kept.txt", "kept\n");
    commitAll(replaced, "first");
    writeTestFile(root / "elsewhere/secret.txt", "outside\n");
    fs::remove_all(replaced / "lib");
    fs::create_directory_symlink(root / "elsewhere", replaced / "lib");
    // Tracked folders later replaced by links within the project, the
    // deeper one through the other: their files stay, read where they are.
    writeTestFile(replaced / "moved/deep/inner.txt", "inside\n");
    writeTestFile(replaced / "old/deep/inner.txt", "inside\n");
    writeTestFile(replaced / "again/inner.txt", "inside\n");
    commitAll(replaced, "second");
    fs::remove_all(replaced / "old");
    fs::create_directory_symlink(replaced / "moved", replaced / "old");
    fs::remove_all(replaced / "again");
    fs::create_directory_symlink("old/deep", replaced / "again");

    const fs::path walked = root / "walked";
    for (const char *file : {"b.txt", "a/z.txt", ".hidden", "a/.env", "deep/node_modules/x.js", "node_modules/y.js",
                             "x/.git/config", "x/.build/o", "x/DerivedData/o", "x/.quorl/o", "x/kept.c"})
        writeTestFile(walked / file, "1\n");
    fs::create_symlink(walked / "b.txt", walked / "link.txt");
    fs::create_directory_symlink(walked / "a", walked / "linked-folder");

    struct Case {
        fs::path project;
        bool usedGit;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        // Git prints the untracked files before the tracked ones.
        {plain, true, {"notes.txt", ".gitignore", "README.md", "src/main.cpp"}},
        {conflicted, true, {"shared.txt"}},
        {empty, true, {}},
        {replaced, true, {"again/inner.txt", "kept.txt", "moved/deep/inner.txt", "old/deep/inner.txt"}},
        {walked, false, {".hidden", "a/.env", "a/z.txt", "b.txt", "x/kept.c"}},
    };
    for (const Case &example : cases) {
        const CoverageScan scan = scanOf(example.project);
        EXPECT_EQ(scan.usedGit, example.usedGit) << example.project;
        EXPECT_EQ(pathsOf(scan), example.paths) << example.project;
        EXPECT_EQ(scan.project, example.project);
        EXPECT_EQ(scan.scannedAt, clock.now());
    }
}

// The matcher starts with the scan, before its files are known: a scan that
// fails before it has them leaves no script behind.
TEST_F(CoverageScannerTest, AScanThatFailsBeforeItsFilesAreKnownStopsTheMatcherItStarted)
{
    GovernanceItem item;
    item.kind = GovernanceKind::patterns;
    item.url = root / "pattern.md";
    item.globs = {"**"};
    const std::vector<testing::ChildProcess> before = testing::childProcesses();
    try {
        scanOf(root / "missing", {item});
        ADD_FAILURE() << "no failure";
    } catch (const QuorlError &error) {
        EXPECT_EQ(error.message(), "The project folder could not be read.");
    }
    EXPECT_TRUE(testing::waitUntil([&] { return testing::childrenStartedSince(before).empty(); }))
        << "the matcher outlived its scan";
}

TEST_F(CoverageScannerTest, TheFileCapFailsTheListingOneFilePastIt)
{
    const fs::path project = root / "capped";
    for (const char *file : {"a", "b", "c"})
        writeTestFile(project / file, "x");
    EXPECT_EQ(CoverageScanner::walk(project, 3).size(), 3u);
    try {
        CoverageScanner::walk(project, 2);
        ADD_FAILURE() << "no failure";
    } catch (const QuorlError &error) {
        EXPECT_EQ(error.message(), "This project has more than 2 files; coverage stops here.");
    }
    try {
        CoverageScanner::walk(root / "missing");
        ADD_FAILURE() << "no failure";
    } catch (const QuorlError &error) {
        EXPECT_EQ(error.message(), "The project folder could not be read.");
    }
}

// One file past the cap fails the whole scan with the cap's sentence, the
// listing made by git and the walk alike, at once and with no matcher left.
TEST_F(CoverageScannerTest, AProjectPastTheFileCapFailsItsScanAtOnce)
{
    GovernanceItem item;
    item.kind = GovernanceKind::patterns;
    item.url = root / "pattern.md";
    item.globs = {"**"};
    const fs::path project = root / "huge";
    // Folders of a thousand files each, as a project holds them.
    for (std::size_t file = 0; file <= CoverageScanner::fileLimit; ++file) {
        const fs::path folder = project / std::to_string(file / 1'000);
        if (file % 1'000 == 0)
            fs::create_directories(folder);
        const int descriptor = ::open((folder / std::to_string(file)).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(descriptor, 0);
        ::close(descriptor);
    }
    const std::vector<testing::ChildProcess> before = testing::childProcesses();
    for (const bool git : {false, true}) {
        if (git)
            setUpGit(project, {QStringLiteral("init"), QStringLiteral("-q")});
        try {
            scanOf(project, {item});
            ADD_FAILURE() << "no failure with git " << git;
        } catch (const QuorlError &error) {
            EXPECT_EQ(error.message(), "This project has more than 200000 files; coverage stops here.");
        }
    }
    EXPECT_TRUE(testing::waitUntil([&] { return testing::childrenStartedSince(before).empty(); }))
        << "the matcher outlived its scan";
}

// Folders are read by several threads at once: a deep chain, where each
// folder holds the next, and a wide folder, read while the chain still
// grows, are listed whole; a folder that may not be read is passed over.
TEST_F(CoverageScannerTest, TheWalkListsDeepAndWideTreesWhole)
{
    const fs::path project = root / "tree";
    std::vector<std::string> expected;
    std::string chain;
    for (int depth = 0; depth < 40; ++depth) {
        chain += "level" + std::to_string(depth) + "/";
        expected.push_back(chain + "file.txt");
    }
    for (int folder = 0; folder < 300; ++folder)
        expected.push_back("wide/folder" + std::to_string(folder) + "/file.txt");
    for (const std::string &file : expected)
        writeTestFile(project / file, "x\n");
    writeTestFile(project / "closed/hidden.txt", "x\n");
    fs::permissions(project / "closed", fs::perms::none);
    if (::geteuid() == 0)
        expected.push_back("closed/hidden.txt");
    std::sort(expected.begin(), expected.end());

    const std::vector<std::string> walked = CoverageScanner::walk(project);
    fs::permissions(project / "closed", fs::perms::owner_all);
    EXPECT_EQ(walked, expected);
}

// A folder nested so deep that its path from the project passes the
// system's limit cannot be opened by that path: git passes over it with a
// warning, and so does the walk, which lists the rest of the project.
TEST_F(CoverageScannerTest, AFolderPastThePathLimitIsPassedOverByGitAndByTheWalk)
{
    const fs::path project = root / "nested";
    writeTestFile(project / "top.txt", "x\n");
    const std::string name(200, 'd');
    std::vector<int> chain{::open(project.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    for (int depth = 0; depth < 25 && chain.back() >= 0; ++depth) {
        ::mkdirat(chain.back(), name.c_str(), 0755);
        chain.push_back(::openat(chain.back(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    ASSERT_GE(chain.back(), 0);
    ::close(::openat(chain.back(), "deep.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));

    std::vector<std::pair<bool, std::vector<std::string>>> scanned;
    for (const bool git : {false, true}) {
        if (git)
            setUpGit(project, {QStringLiteral("init"), QStringLiteral("-q")});
        try {
            const CoverageScan scan = scanOf(project);
            scanned.emplace_back(scan.usedGit, pathsOf(scan));
        } catch (const QuorlError &error) {
            ADD_FAILURE() << error.message() << " with git " << git;
        }
    }
    const std::vector<std::string> top{"top.txt"};
    EXPECT_EQ(scanned, (std::vector<std::pair<bool, std::vector<std::string>>>{{false, top}, {true, top}}));

    // The temporary folder is removed by paths, which reach no deeper.
    ::unlinkat(chain.back(), "deep.txt", 0);
    for (std::size_t level = chain.size() - 1; level > 0; --level) {
        ::close(chain[level]);
        ::unlinkat(chain[level - 1], name.c_str(), AT_REMOVEDIR);
    }
    ::close(chain.front());
}

// Another program swaps folders of the project with links, back and forth,
// while the project is walked: to a folder outside, to "/" and to the
// project itself. The walk lists each folder's own files or none of them,
// never what a link leads to, and never fails for it.
TEST_F(CoverageScannerTest, AFolderSwappedForALinkWhileTheWalkRunsIsNeverFollowed)
{
    const fs::path project = root / "swapped";
    writeTestFile(project / "kept.txt", "x\n");
    writeTestFile(root / "outside/secret.txt", "x\n");
    const std::pair<std::string, fs::path> swaps[] = {
        {"out", root / "outside"}, {"top", "/"}, {"loop", project}};
    std::vector<std::string> allowed{"kept.txt"};
    for (const auto &[name, target] : swaps) {
        writeTestFile(project / name / "own.txt", "x\n");
        allowed.push_back(name + "/own.txt");
        fs::create_directory_symlink(target, root / ("spare-" + name));
    }
    std::atomic<bool> done = false;
    std::thread swapper([&] {
        while (!done)
            for (const auto &[name, target] : swaps)
                if (::renameat2(AT_FDCWD, (project / name).c_str(), AT_FDCWD, (root / ("spare-" + name)).c_str(),
                                RENAME_EXCHANGE) != 0)
                    ADD_FAILURE() << "could not swap " << name;
    });
    for (int round = 0; round < 1'000; ++round) {
        std::vector<std::string> walked;
        try {
            walked = CoverageScanner::walk(project, 50);
        } catch (const QuorlError &error) {
            ADD_FAILURE() << error.message();
            break;
        }
        const auto stray = std::find_if(walked.begin(), walked.end(), [&](const std::string &path) {
            return std::find(allowed.begin(), allowed.end(), path) == allowed.end();
        });
        if (stray != walked.end()) {
            ADD_FAILURE() << "walked through a link to " << *stray;
            break;
        }
    }
    done = true;
    swapper.join();
    for (const auto &[name, target] : swaps)
        for (const fs::path &place : {project / name, root / ("spare-" + name)})
            if (fs::is_symlink(place))
                fs::remove(place);
}

// A build removes its folders and makes them anew, or puts a file where a
// folder was, while the project is walked: the walk lists the folder's
// files or none of them and goes on with the rest.
TEST_F(CoverageScannerTest, AFolderRemovedOrReplacedByAFileWhileTheWalkRunsIsPassedOver)
{
    const fs::path project = root / "building";
    writeTestFile(project / "kept.txt", "x\n");
    writeTestFile(project / "out/own.txt", "x\n");
    writeTestFile(project / "flat/own.txt", "x\n");
    writeTestFile(root / "flat-file", "x\n");
    const std::vector<std::string> allowed{"flat", "flat/own.txt", "kept.txt", "out/own.txt"};
    std::atomic<bool> done = false;
    std::thread builder([&] {
        while (!done) {
            fs::rename(project / "out", root / "out-parked");
            fs::rename(root / "out-parked", project / "out");
            if (::renameat2(AT_FDCWD, (project / "flat").c_str(), AT_FDCWD, (root / "flat-file").c_str(),
                            RENAME_EXCHANGE) != 0)
                ADD_FAILURE() << "could not swap the folder for a file";
        }
    });
    for (int round = 0; round < 1'000; ++round) {
        try {
            const std::vector<std::string> walked = CoverageScanner::walk(project);
            const auto stray = std::find_if(walked.begin(), walked.end(), [&](const std::string &path) {
                return std::find(allowed.begin(), allowed.end(), path) == allowed.end();
            });
            if (stray != walked.end()) {
                ADD_FAILURE() << "listed " << *stray;
                break;
            }
        } catch (const QuorlError &error) {
            ADD_FAILURE() << error.message();
            break;
        }
    }
    done = true;
    builder.join();
}

TEST_F(CoverageScannerTest, MeasuresLinesUpToTheLimitsAndCountsWhatItCouldNotRead)
{
    const fs::path project = root / "measured";
    std::string nulAt8191(8191, 'a');
    nulAt8191 += '\0';
    std::string nulAt8192(8192, 'a');
    nulAt8192 += '\0';
    nulAt8192 += "\nmore";
    struct Case {
        std::string name;
        std::string content;
        std::int64_t lines;
        bool unread;
    };
    const Case cases[] = {
        {"limit", std::string(8'388'608, 'a'), 1, false},
        {"over-limit", std::string(8'388'609, '\n'), 0, true},
        {"nul-8191", nulAt8191, 0, true},
        {"nul-8192", nulAt8192, 2, false},
        {"empty", "", 0, false},
        {"newline", "\n", 1, false},
        {"two", "a\nb", 2, false},
        {"two-ended", "a\nb\n", 2, false},
    };
    std::vector<std::string> paths;
    for (const Case &example : cases) {
        writeTestFile(project / example.name, example.content);
        paths.push_back(example.name);
    }
    writeTestFile(project / "unreadable", "secret\n");
    fs::permissions(project / "unreadable", fs::perms::none);
    paths.push_back("unreadable");
    paths.push_back("missing");

    const CoverageScanner::Measured measured = CoverageScanner::measure(project, paths);
    const bool rootUser = ::geteuid() == 0;
    ASSERT_EQ(measured.files.size(), std::size(cases) + 1);
    std::int64_t unread = 0;
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        const Case &example = cases[index];
        const CoverageFile &file = measured.files[index];
        EXPECT_EQ(file.path, example.name);
        EXPECT_EQ(file.bytes, std::int64_t(example.content.size())) << example.name;
        EXPECT_EQ(file.lines, example.lines) << example.name;
        unread += example.unread;
    }
    EXPECT_EQ(measured.files.back().lines, rootUser ? 1 : 0);
    EXPECT_EQ(measured.unread, unread + (rootUser ? 0 : 1));
}

TEST_F(CoverageScannerTest, AFileRewrittenWhileItIsCountedGivesACountOrAFailureNeverACrash)
{
    const fs::path file = root / "busy.txt";
    writeTestFile(file, std::string(4'000'000, '\n'));
    std::atomic<bool> done = false;
    std::thread editor([&] {
        const std::string block(1'000'000, '\n');
        while (!done) {
            const int descriptor = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
            for (int round = 0; round < 4 && descriptor >= 0; ++round)
                if (::write(descriptor, block.data(), block.size()) < 0)
                    break;
            if (descriptor >= 0) {
                if (::ftruncate(descriptor, 0) != 0)
                    ADD_FAILURE() << "could not truncate";
                ::close(descriptor);
            }
        }
    });
    for (int round = 0; round < 200; ++round) {
        try {
            const std::optional<std::int64_t> lines = CoverageScanner::lineCount(file);
            ASSERT_TRUE(lines.has_value());
            EXPECT_LE(*lines, 4'000'000);
        } catch (const std::exception &) {
        }
    }
    done = true;
    editor.join();
}

// A file edited since it was last read is still read-before-edited after
// its lines are counted: the count leaves its access time as it was.
TEST_F(CoverageScannerTest, CountingAFilesLinesLeavesItsAccessTime)
{
    const fs::path file = root / "edited.txt";
    writeTestFile(file, "one\ntwo\n");
    struct stat written {};
    ASSERT_EQ(::stat(file.c_str(), &written), 0);
    const timespec times[2] = {{written.st_mtim.tv_sec - 3'600, 0}, {UTIME_OMIT, UTIME_OMIT}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    EXPECT_EQ(CoverageScanner::lineCount(file), 2);
    struct stat counted {};
    ASSERT_EQ(::stat(file.c_str(), &counted), 0);
    EXPECT_EQ(counted.st_atim.tv_sec, written.st_mtim.tv_sec - 3'600);
}

TEST_F(CoverageScannerTest, EachFileListsTheItemsWhoseGlobsMatchItInItemOrder)
{
    const fs::path project = root / "governed";
    for (const char *file : {"src/app.cpp", "src/app.h", "docs/guide.md", "tools/run.sh"})
        writeTestFile(project / file, "one\ntwo\n");
    const std::vector<GovernanceItem> items = {
        testing::coverageItem(GovernanceKind::patterns, "/lib/headers.md", {"src/*.h"}),
        testing::coverageItem(GovernanceKind::principles, "/lib/plain.md", {"src/**", "docs/**"}),
        testing::coverageItem(GovernanceKind::patterns, "/lib/sources.md", {"src/**"}),
    };
    const CoverageScan scan = scanOf(project, items);
    ASSERT_EQ(pathsOf(scan), (std::vector<std::string>{"docs/guide.md", "src/app.cpp", "src/app.h", "tools/run.sh"}));
    EXPECT_EQ(scan.files[0].patterns, std::vector<std::string>{});
    EXPECT_EQ(scan.files[0].principles, std::vector<std::string>{"/lib/plain.md"});
    EXPECT_EQ(scan.files[1].patterns, std::vector<std::string>{"/lib/sources.md"});
    EXPECT_EQ(scan.files[2].patterns, (std::vector<std::string>{"/lib/headers.md", "/lib/sources.md"}));
    EXPECT_EQ(scan.files[2].status(), CoverageStatus::both);
    EXPECT_EQ(scan.files[3].status(), CoverageStatus::unmanaged);
    EXPECT_EQ(scan.files[1].lines, 2);
    EXPECT_EQ(scan.catalog, CoverageScan::catalogKey(items));
    // The page's totals come counted with the scan, its items matched.
    EXPECT_EQ(scan.counted, (CoverageTotals{4, 32, 2, 3, 1}));
    EXPECT_EQ(scan.totals(), CoverageScan::count(scan.files));
}

// The matcher classifies the files while their lines are counted; the scan
// holds what measuring the listing gives, each file with its items.
TEST_F(CoverageScannerTest, AScanHoldsWhatMeasuringTheListingGives)
{
    const fs::path project = root / "mixed";
    writeTestFile(project / "src/text.txt", "one\ntwo\n");
    writeTestFile(project / "src/empty.txt", "");
    writeTestFile(project / "src/binary.bin", std::string("x\0y", 3));
    writeTestFile(project / "src/large.txt", std::string(std::size_t(CoverageScanner::largestCounted) + 1, '\n'));
    fs::create_symlink(project / "src/text.txt", project / "src/link.txt");
    const std::vector<GovernanceItem> items = {
        testing::coverageItem(GovernanceKind::patterns, "/lib/sources.md", {"src/**"}),
    };
    const CoverageScan scan = scanOf(project, items);
    const CoverageScanner::Measured measured = CoverageScanner::measure(project, CoverageScanner::walk(project));
    ASSERT_EQ(pathsOf(scan), (std::vector<std::string>{"src/binary.bin", "src/empty.txt", "src/large.txt",
                                                       "src/text.txt"}));
    ASSERT_EQ(measured.files.size(), scan.files.size());
    for (std::size_t index = 0; index < scan.files.size(); ++index) {
        const CoverageFile &file = scan.files[index];
        EXPECT_EQ(file.bytes, measured.files[index].bytes) << file.path;
        EXPECT_EQ(file.lines, measured.files[index].lines) << file.path;
        EXPECT_EQ(file.patterns, std::vector<std::string>{"/lib/sources.md"}) << file.path;
    }
    EXPECT_EQ(scan.files[3].lines, 2);
    EXPECT_EQ(scan.unread, 2);
    EXPECT_EQ(measured.unread, 2);
}

// A name in Latin-1, as an old archive leaves it: Git and the walk give its
// bytes, which find the file; as text it would name none.
TEST_F(CoverageScannerTest, AFileWhoseNameIsNoUTF8IsCountedAndMatchedByGitAndByTheWalk)
{
    const std::string odd = "src/caf\xe9.txt";
    const std::vector<GovernanceItem> items = {
        testing::coverageItem(GovernanceKind::patterns, "/lib/texts.md", {"src/*.txt"}),
    };
    for (const bool withGit : {true, false}) {
        SCOPED_TRACE(withGit ? "git" : "walk");
        const fs::path project = withGit ? gitProject("listed") : root / "walked";
        writeTestFile(project / odd, "one\ntwo\nthree\n");
        writeTestFile(project / "src/plain.txt", "one\n");
        const CoverageScan scan = scanOf(project, items);
        EXPECT_EQ(scan.usedGit, withGit);
        ASSERT_EQ(pathsOf(scan), (std::vector<std::string>{odd, "src/plain.txt"}));
        EXPECT_EQ(scan.files[0].lines, 3);
        EXPECT_EQ(scan.files[0].patterns, std::vector<std::string>{"/lib/texts.md"});
        EXPECT_EQ(scan.unread, 0);
    }
}

} // namespace
} // namespace quorl
