#include "app/agents/sign_in_file_watch.h"
#include "platform/watching/inotify_file_watching.h"
#include "support/manual_clock.h"
#include "support/wait_until.h"

#include <QTemporaryDir>

#include <fstream>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Event sources the test fires by hand; the file "exists" while the test
// says so.
class HandWatching final : public FileWatching {
public:
    bool fileExists = true;
    std::vector<Target> opened;
    Handler handler;

    class Source final : public FileEventSource {};

    std::unique_ptr<FileEventSource> watch(const fs::path &, Target target, Handler given) override
    {
        if (target == Target::file && !fileExists)
            return nullptr;
        opened.push_back(target);
        handler = std::move(given);
        return std::make_unique<Source>();
    }
};

TEST(SignInFileWatch, ABurstOfEventsGivesOneReportAfterTheLast)
{
    testing::ManualClock clock;
    HandWatching watching;
    int reports = 0;
    SignInFileWatch watch("/state/.claude.json", 400ms, [&] { ++reports; }, watching, clock);
    watch.arm();
    for (int index = 0; index < 3; ++index) {
        watching.handler(FileEvents{true, false, false, false});
        clock.advance(300ms);
    }
    EXPECT_EQ(reports, 0);
    clock.advance(100ms);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(watching.opened, std::vector<FileWatching::Target>{FileWatching::Target::file});
}

TEST(SignInFileWatch, ReArmsOnReplacementAndFromTheFolder)
{
    testing::ManualClock clock;
    HandWatching watching;
    watching.fileExists = false;
    SignInFileWatch watch("/state/.claude.json", 400ms, [] {}, watching, clock);
    watch.arm();
    EXPECT_FALSE(watch.watchesFile());
    watching.fileExists = true;
    watching.handler(FileEvents{true, false, false, false});
    EXPECT_TRUE(watch.watchesFile());
    watching.handler(FileEvents{false, true, false, false});
    EXPECT_EQ(watching.opened.size(), 2u);
    watching.handler(FileEvents{false, false, false, true});
    EXPECT_EQ(watching.opened.size(), 3u);
    watching.fileExists = false;
    watching.handler(FileEvents{false, false, true, false});
    EXPECT_FALSE(watch.watchesFile());
    EXPECT_EQ(watching.opened.back(), FileWatching::Target::folder);
}

class InotifySignInFileWatch : public ::testing::Test {
protected:
    QTemporaryDir dir;
    fs::path folder = fs::path(dir.path().toStdString());
    fs::path file = folder / ".claude.json";
    testing::ManualClock clock;
    InotifyFileWatching watching;
    int reports = 0;
    SignInFileWatch watch{file, 400ms, [this] { ++reports; }, watching, clock};

    // The kernel decides when its events arrive, so the clock moves on
    // while the test waits for the report.
    bool reported(int count)
    {
        return testing::waitUntil([&] {
            clock.advance(400ms);
            return reports >= count;
        });
    }
};

TEST_F(InotifySignInFileWatch, FollowsTheFileThroughDeletionAndBack)
{
    watch.arm();
    ASSERT_TRUE(watch.hasSource());
    EXPECT_FALSE(watch.watchesFile());
    std::ofstream(file) << "{}";
    ASSERT_TRUE(reported(1));
    EXPECT_TRUE(watch.watchesFile());
    fs::remove(file);
    ASSERT_TRUE(testing::waitUntil([&] { return !watch.watchesFile(); }));
    std::ofstream(file) << "{\"again\": true}";
    ASSERT_TRUE(testing::waitUntil([&] { return watch.watchesFile(); }));
    const int before = reports;
    std::ofstream(file, std::ios::app) << " ";
    EXPECT_TRUE(reported(before + 1));
}

TEST_F(InotifySignInFileWatch, FollowsAReplacementByRename)
{
    std::ofstream(file) << "{}";
    watch.arm();
    std::ofstream(folder / "next.json") << "{\"new\": 1}";
    fs::rename(folder / "next.json", file);
    ASSERT_TRUE(reported(1));
    const int before = reports;
    std::ofstream(file, std::ios::app) << " ";
    EXPECT_TRUE(reported(before + 1));
}

TEST(SignInFileWatchSource, WithoutFileOrFolderItHasNoSource)
{
    testing::ManualClock clock;
    InotifyFileWatching watching;
    SignInFileWatch watch("/no/such/folder/.claude.json", 400ms, [] {}, watching, clock);
    watch.arm();
    EXPECT_FALSE(watch.hasSource());
}

} // namespace
} // namespace quorl
