#include "core/notification_hub.h"
#include "platform/watching/project_file_events.h"
#include "support/as_unprivileged.h"
#include "support/manual_clock.h"
#include "support/wait_until.h"

#include <QTemporaryDir>

#include <chrono>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ProjectFileEventsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    fs::path project = fs::path(dir.path().toStdString()) / "project";
    NotificationHub hub;
    testing::ManualClock clock;
    std::vector<fs::path> heard;
    NotificationHub::Subscription subscription =
        hub.subscribeToPath(std::string(ProjectFileEvents::changedNotification),
                            [this](const fs::path &object) { heard.push_back(object); });

    void SetUp() override { fs::create_directories(project); }

    static void waitForWalk(const ProjectFileEvents &events)
    {
        ASSERT_TRUE(testing::waitUntil([&] { return events.initialWalkFinished(); }));
    }

    // The window opens once the watcher has read the change; closing it
    // queues the one notification of the window.
    void closeWindowAndDeliver(std::size_t expected)
    {
        ASSERT_TRUE(testing::waitUntil([&] { return clock.pendingCount() > 0; }));
        clock.advance(350ms);
        ASSERT_TRUE(testing::waitUntil([&] { return heard.size() >= expected; }));
    }

    // Events that would arrive have arrived within this much real time.
    void settle() { testing::waitUntil([] { return false; }, 300ms); }

    // Lets what a change started run out: its walks, its window and its
    // notification.
    void letTheChangeSettle()
    {
        settle();
        clock.advance(350ms);
        testing::runPostedEvents();
    }

    // Writes a file and expects one more notification for it.
    void expectNoticed(const fs::path &file)
    {
        SCOPED_TRACE(file.string());
        const std::size_t before = heard.size();
        std::ofstream(file) << "x";
        closeWindowAndDeliver(before + 1);
    }

    // Writes a file and expects no window to open for it.
    void expectUnnoticed(const fs::path &file)
    {
        std::ofstream(file) << "x";
        settle();
        EXPECT_EQ(clock.pendingCount(), 0u) << file;
    }
};

TEST_F(ProjectFileEventsTest, WritesWithinOneWindowGiveOneNotificationWithTheProjectFolder)
{
    ProjectFileEvents events(project, hub, clock);
    waitForWalk(events);
    for (const char *name : {"a.md", "b.md", "c.md"})
        std::ofstream(project / name) << "text";
    settle();
    closeWindowAndDeliver(1);
    settle();
    EXPECT_EQ(heard, std::vector<fs::path>{project});
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST_F(ProjectFileEventsTest, ChangesAnywhereInTheTreeAreReported)
{
    struct Case {
        const char *name;
        std::function<void(const fs::path &)> change;
    };
    fs::create_directories(project / "one" / "two" / "three");
    std::ofstream(project / "one" / "draft.md") << "x";
    const std::vector<Case> cases = {
        {"three folders deep", [](const fs::path &p) { std::ofstream(p / "one" / "two" / "three" / "deep.md") << "x"; }},
        {"a file removed", [](const fs::path &p) { fs::remove(p / "one" / "two" / "three" / "deep.md"); }},
        {"a file renamed", [](const fs::path &p) { fs::rename(p / "one" / "draft.md", p / "one" / "final.md"); }},
    };
    ProjectFileEvents events(project, hub, clock);
    waitForWalk(events);
    EXPECT_EQ(events.watchedFolderCount(), 4u);
    for (std::size_t index = 0; index < cases.size(); ++index) {
        SCOPED_TRACE(cases[index].name);
        cases[index].change(project);
        closeWindowAndDeliver(index + 1);
        EXPECT_EQ(heard.size(), index + 1);
    }
}

TEST_F(ProjectFileEventsTest, AFolderMadeAfterStartIsWatchedToo)
{
    ProjectFileEvents events(project, hub, clock);
    waitForWalk(events);
    fs::create_directories(project / "later" / "inner");
    closeWindowAndDeliver(1);
    ASSERT_TRUE(testing::waitUntil([&] { return events.watchedFolderCount() == 3; }));
    std::ofstream(project / "later" / "inner" / "note.md") << "x";
    closeWindowAndDeliver(2);
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(ProjectFileEventsTest, ChangesInsideGitAndNodeModulesAreNotWatched)
{
    fs::create_directories(project / ".git" / "objects");
    fs::create_directories(project / "web" / "node_modules" / "left-pad");
    ProjectFileEvents events(project, hub, clock);
    waitForWalk(events);
    EXPECT_EQ(events.watchedFolderCount(), 2u); // the project and web
    std::ofstream(project / ".git" / "index") << "x";
    std::ofstream(project / ".git" / "objects" / "ab") << "x";
    std::ofstream(project / "web" / "node_modules" / "left-pad" / "index.js") << "x";
    settle();
    EXPECT_EQ(clock.pendingCount(), 0u);
    EXPECT_TRUE(heard.empty());
}

TEST_F(ProjectFileEventsTest, TwoWatchersOfOneProjectGiveOneNotificationEach)
{
    ProjectFileEvents first(project, hub, clock);
    ProjectFileEvents second(project, hub, clock);
    waitForWalk(first);
    waitForWalk(second);
    std::ofstream(project / "a.md") << "x";
    ASSERT_TRUE(testing::waitUntil([&] { return clock.pendingCount() == 2; }));
    clock.advance(350ms);
    ASSERT_TRUE(testing::waitUntil([&] { return heard.size() == 2; }));
    settle();
    EXPECT_EQ(heard, (std::vector<fs::path>{project, project}));
}

TEST_F(ProjectFileEventsTest, RenamingTheProjectFolderIsReported)
{
    ProjectFileEvents events(project, hub, clock);
    waitForWalk(events);
    fs::rename(project, project.parent_path() / "renamed");
    closeWindowAndDeliver(1);
    EXPECT_EQ(heard, std::vector<fs::path>{project});
}

TEST_F(ProjectFileEventsTest, ANotificationQueuedBeforeReleaseIsStillPosted)
{
    auto events = std::make_unique<ProjectFileEvents>(project, hub, clock);
    waitForWalk(*events);
    std::ofstream(project / "a.md") << "x";
    ASSERT_TRUE(testing::waitUntil([&] { return clock.pendingCount() > 0; }));
    clock.advance(350ms);
    events.reset();
    ASSERT_TRUE(testing::waitUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(heard, std::vector<fs::path>{project});
}

TEST_F(ProjectFileEventsTest, AReleasedWatcherReportsNothingMore)
{
    auto events = std::make_unique<ProjectFileEvents>(project, hub, clock);
    waitForWalk(*events);
    events.reset();
    std::ofstream(project / "a.md") << "x";
    settle();
    EXPECT_EQ(clock.pendingCount(), 0u);
    EXPECT_TRUE(heard.empty());
}

TEST_F(ProjectFileEventsTest, AProjectOpenedThroughALinkIsWatchedFromItsTop)
{
    fs::create_directories(project / "inner");
    const fs::path opened = project.parent_path() / "opened";
    fs::create_directory_symlink(project, opened);
    ProjectFileEvents events(opened, hub, clock);
    waitForWalk(events);
    EXPECT_EQ(events.watchedFolderCount(), 2u);
    std::ofstream(project / "top.md") << "x";
    closeWindowAndDeliver(1);
    EXPECT_EQ(heard, std::vector<fs::path>{opened});
}

// A folder that appears and is replaced by a symbolic link before its walk
// starts: the walk must not go where the link points, to a folder outside
// the project or back into the project itself.
TEST_F(ProjectFileEventsTest, AFolderReplacedByALinkIsNotFollowed)
{
    const fs::path outside = project.parent_path() / "outside";
    fs::create_directories(outside / "one" / "two");
    fs::create_directories(project / "kept");
    for (const fs::path &target : {outside, project}) {
        SCOPED_TRACE(target.string());
        heard.clear();
        ProjectFileEvents events(project, hub, clock);
        waitForWalk(events);
        ASSERT_EQ(events.watchedFolderCount(), 2u);
        // Made and swapped without a turn of the event loop, so the watcher
        // reads the folder's creation only once the link stands there.
        fs::create_directory(project / "link");
        fs::remove(project / "link");
        fs::create_directory_symlink(target, project / "link");
        closeWindowAndDeliver(1);
        settle();
        EXPECT_EQ(events.watchedFolderCount(), 2u);
        expectUnnoticed(outside / "one" / "two" / "note.md");
        fs::remove(project / "link");
        letTheChangeSettle();
    }
}

// More events than the queue holds are lost, the creation of a folder among
// them; the tree is walked again, so that folder's changes are noticed.
TEST_F(ProjectFileEventsTest, AfterTheEventQueueOverflowsFoldersMadeMeanwhileAreWatched)
{
    ProjectFileEvents events(project, hub, clock);
    waitForWalk(events);
    // Each empty file gives two events (made, closed after writing).
    int queued = 16384;
    std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> queued;
    for (int index = 0; index < queued / 2 + 1000; ++index)
        std::ofstream(project / std::to_string(index));
    fs::create_directories(project / "after" / "inner");
    closeWindowAndDeliver(1);
    ASSERT_TRUE(testing::waitUntil([&] { return events.watchedFolderCount() == 3; }));
    letTheChangeSettle();
    expectNoticed(project / "after" / "inner" / "note.md");
    EXPECT_EQ(events.watchedFolderCount(), 3u);
}

// The kernel's watches follow a moved folder wherever it goes: one moved
// out of the project (to the trash, say) must lose them, one moved within
// it must keep being watched where it arrived.
TEST_F(ProjectFileEventsTest, AFolderMovedOutOfTheProjectIsNoLongerWatched)
{
    const fs::path outside = project.parent_path() / "outside";
    fs::create_directories(outside);
    fs::create_directories(project / "kept");
    fs::create_directories(project / "travels" / "inner");
    ProjectFileEvents events(project, hub, clock);
    waitForWalk(events);
    ASSERT_EQ(events.watchedFolderCount(), 4u);

    fs::rename(project / "travels", project / "kept" / "travels");
    closeWindowAndDeliver(1);
    letTheChangeSettle();
    EXPECT_EQ(events.watchedFolderCount(), 4u);
    expectNoticed(project / "kept" / "travels" / "inner" / "note.md");

    fs::rename(project / "kept" / "travels", outside / "travels");
    ASSERT_TRUE(testing::waitUntil([&] { return events.watchedFolderCount() == 2; }));
    letTheChangeSettle();
    expectUnnoticed(outside / "travels" / "inner" / "later.md");
}

TEST_F(ProjectFileEventsTest, AFolderMovedAwayAndAnotherMovedToItsNameEndWatchedAsTheyStand)
{
    const fs::path outside = project.parent_path() / "outside";
    fs::create_directories(outside);
    fs::create_directories(project / "old" / "inner");
    fs::create_directories(project / "new" / "inner");
    ProjectFileEvents events(project, hub, clock);
    waitForWalk(events);
    ASSERT_EQ(events.watchedFolderCount(), 5u);
    fs::rename(project / "old", outside / "old");
    fs::rename(project / "new", project / "old");
    closeWindowAndDeliver(1);
    ASSERT_TRUE(testing::waitUntil([&] { return events.watchedFolderCount() == 3; }));
    letTheChangeSettle();
    expectUnnoticed(outside / "old" / "inner" / "away.md");
    expectNoticed(project / "old" / "inner" / "here.md");
}

// A folder that could not be read when the tree was walked, its mode taken
// away for a while, is watched with everything in it once given back.
TEST_F(ProjectFileEventsTest, AFolderThatCouldNotBeReadIsWatchedOnceItsModeIsGivenBack)
{
    fs::create_directories(project / "locked" / "inner");
    const testing::UnprivilegedWhileAlive unprivileged(fs::path(dir.path().toStdString()));
    ASSERT_EQ(unprivileged.failure, "");
    fs::permissions(project / "locked", fs::perms::none);
    ProjectFileEvents events(project, hub, clock);
    waitForWalk(events);
    EXPECT_EQ(events.watchedFolderCount(), 1u);
    fs::permissions(project / "locked", fs::perms::owner_all);
    closeWindowAndDeliver(1);
    ASSERT_TRUE(testing::waitUntil([&] { return events.watchedFolderCount() == 3; }));
    letTheChangeSettle();
    expectNoticed(project / "locked" / "inner" / "note.md");
    // A folder watched already is not walked again for a change of its mode.
    fs::permissions(project / "locked", fs::perms::owner_all | fs::perms::group_read);
    letTheChangeSettle();
    EXPECT_EQ(events.watchedFolderCount(), 3u);
}

// The project folder moved away or deleted while its window is open, and
// put back, copied back or cloned anew: what stands at its path is watched
// from then on, and a folder moved away no longer tells its changes as the
// project's.
TEST_F(ProjectFileEventsTest, AProjectFolderThatGoesIsWatchedAgainOnceAFolderStandsAtItsPath)
{
    const fs::path away = project.parent_path() / "away";
    const fs::path elsewhere = project.parent_path() / "elsewhere";
    struct Case {
        const char *name;
        std::function<void()> go;
        std::function<void()> comeBack;
        fs::path shownAt;
    };
    const std::vector<Case> cases{
        {"moved away and another made at its path", [&] { fs::rename(project, away); },
         [&] { fs::create_directories(project / "inner"); }, project},
        {"deleted and made again", [&] { fs::remove_all(project); },
         [&] { fs::create_directories(project / "inner"); }, project},
        {"moved away and back", [&] { fs::rename(project, away); },
         [&] { fs::rename(away, project); }, project},
        {"moved away and a link to a folder elsewhere put at its path", [&] { fs::rename(project, away); },
         [&] { fs::create_directory_symlink(elsewhere, project); }, elsewhere},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(away);
        if (fs::is_symlink(project))
            fs::remove(project);
        fs::remove_all(project);
        fs::remove_all(elsewhere);
        fs::create_directories(project / "inner");
        fs::create_directories(elsewhere / "inner");
        heard.clear();
        ProjectFileEvents events(project, hub, clock);
        waitForWalk(events);
        c.go();
        closeWindowAndDeliver(1);
        ASSERT_TRUE(testing::waitUntil([&] { return events.watchedFolderCount() == 0; }));
        letTheChangeSettle();
        if (fs::exists(away))
            expectUnnoticed(away / "inner" / "late.md");
        c.comeBack();
        ASSERT_TRUE(testing::waitUntil([&] { return events.watchedFolderCount() == 2; }));
        letTheChangeSettle();
        expectNoticed(c.shownAt / "inner" / "note.md");
        EXPECT_EQ(heard.back(), project);
    }
}

// A copy is made unreadable and given its mode once filled, so a project
// folder copied back may come back unreadable at first.
TEST_F(ProjectFileEventsTest, AProjectFolderThatComesBackUnreadableIsWatchedOnceItsModeIsSet)
{
    const testing::UnprivilegedWhileAlive unprivileged(fs::path(dir.path().toStdString()));
    ASSERT_EQ(unprivileged.failure, "");
    ProjectFileEvents events(project, hub, clock);
    waitForWalk(events);
    fs::remove_all(project);
    closeWindowAndDeliver(1);
    ASSERT_TRUE(testing::waitUntil([&] { return events.watchedFolderCount() == 0; }));
    letTheChangeSettle();
    fs::create_directory(project);
    fs::permissions(project, fs::perms::none);
    letTheChangeSettle();
    EXPECT_EQ(events.watchedFolderCount(), 0u);
    fs::permissions(project, fs::perms::owner_all);
    ASSERT_TRUE(testing::waitUntil([&] { return events.watchedFolderCount() == 1; }));
    letTheChangeSettle();
    expectNoticed(project / "note.md");
}

// How long the walk takes is measured by bench_project_watch.
TEST_F(ProjectFileEventsTest, WatchesEveryFolderOfALargeTree)
{
    constexpr int outer = 200;
    constexpr int inner = 100;
    for (int i = 0; i < outer; ++i)
        for (int j = 0; j < inner; ++j)
            fs::create_directories(project / std::to_string(i) / std::to_string(j));
    ProjectFileEvents events(project, hub, clock);
    waitForWalk(events);
    EXPECT_EQ(events.watchedFolderCount(), std::size_t(outer * inner + outer + 1));
}

} // namespace
} // namespace quorl
