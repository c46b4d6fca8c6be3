#include "work_record_fixture.h"

#include "core/processes/freed_in_background.h"
#include "lifecycle/engine/snapshot/work_board_model.h"
#include "record/project_store.h"
#include "record/store_session.h"
#include "record/database/sqlite_database.h"
#include "support/wait_until.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <optional>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class WorkBoardModelTest : public WorkRecordTest {
protected:
    WorkBoardModelTest()
    {
        QObject::connect(&board.loading(), &LifecycleLoading::published, [this] { ++published; });
    }
    void writeSettings(const std::string &text)
    {
        fs::create_directories(projectRoot / ".quorl");
        std::ofstream(projectRoot / ".quorl" / "project.json") << text;
    }
    void runSQL(const std::string &sql)
    {
        runTask(store->perform([sql](StoreSession &session) { session.database().execute(sql); }));
    }

    WorkBoardModel board{clock, hub};
    int published = 0;
};

TEST_F(WorkBoardModelTest, PublishesOnlyWhatChangedBesidesTheTimeAndKeepsItThroughFailures)
{
    addEpic("Checkout");
    writeSettings(R"({"quorl": {"tonightAt": "22:30"}})");
    runTask(board.load(store, projectRoot));
    ASSERT_TRUE(board.snapshot());
    EXPECT_EQ(board.snapshot()->tonightAt, "22:30");
    EXPECT_EQ(board.snapshot()->epics.size(), 1u);
    const WorkSnapshot *first = board.snapshot();
    const Date firstNow = first->now;

    // A later time alone keeps the snapshot held, and the issue clears.
    runSQL("ALTER TABLE epics RENAME TO epics_away;");
    runTask(board.load(store, projectRoot));
    ASSERT_TRUE(board.issue());
    EXPECT_TRUE(board.issue()->starts_with("The record could not be read: ")) << *board.issue();
    EXPECT_EQ(board.snapshot(), first);
    runSQL("ALTER TABLE epics_away RENAME TO epics;");
    clock.advance(30s);
    const int before = published;
    runTask(board.load(store, projectRoot));
    EXPECT_FALSE(board.issue());
    EXPECT_EQ(board.snapshot()->now, firstNow);
    EXPECT_EQ(published, before + 1) << "only the issue's clearing is announced";

    // Stories, epics and the tonight time each publish a new snapshot.
    addStory("Pay by card");
    runTask(board.load(store, projectRoot));
    EXPECT_EQ(board.snapshot()->stories.size(), 1u);
    writeSettings(R"({"quorl": {"tonightAt": "23:00"}})");
    runTask(board.load(store, projectRoot));
    EXPECT_EQ(board.snapshot()->tonightAt, "23:00");
    EXPECT_GT(board.snapshot()->now, firstNow);
}

TEST_F(WorkBoardModelTest, ReadsTheTonightTimeOnlyFromAGivenProjectFolder)
{
    writeSettings(R"({"quorl": {"tonightAt": "22:30"}})");
    runTask(board.load(store, std::nullopt));
    ASSERT_TRUE(board.snapshot());
    EXPECT_FALSE(board.snapshot()->tonightAt);

    // An unreadable settings file sets only the issue; no snapshot is built.
    // The file is read off the main thread, so the failure comes only after
    // the load was started and the main thread went on.
    writeSettings("{ not json");
    addEpic("Checkout");
    auto loading = board.load(store, projectRoot);
    EXPECT_FALSE(board.issue()) << "the settings were read on the main thread";
    runTask(std::move(loading));
    ASSERT_TRUE(board.issue());
    EXPECT_TRUE(board.issue()->starts_with("The project's settings could not be read: ")) << *board.issue();
    EXPECT_TRUE(board.snapshot()->epics.empty());
    // Without the folder the same file is never read.
    runTask(board.load(store, std::nullopt));
    EXPECT_FALSE(board.issue());
    EXPECT_EQ(board.snapshot()->epics.size(), 1u);
}

TEST_F(WorkBoardModelTest, OnlyTheNewestLoadChangesTheBoard)
{
    runTask(board.load(store, std::nullopt));
    ASSERT_TRUE(board.snapshot());
    // A load without a store clears both at once, while an older load
    // still runs; that one then finishes last and changes nothing.
    addEpic("Checkout");
    auto older = board.load(store, std::nullopt);
    runTask(board.load(nullptr, std::nullopt));
    EXPECT_FALSE(board.snapshot());
    EXPECT_FALSE(board.issue());
    runTask(std::move(older));
    EXPECT_FALSE(board.snapshot());

    // An older load failing late shows no issue.
    runSQL("ALTER TABLE epics RENAME TO epics_away;");
    auto failing = board.load(store, std::nullopt);
    runTask(board.load(nullptr, std::nullopt));
    runTask(std::move(failing));
    EXPECT_FALSE(board.issue());
    EXPECT_FALSE(board.snapshot());
    EXPECT_EQ(board.generation(), 5);
}

TEST_F(WorkBoardModelTest, ANewBoardTakesTheSnapshotReadLastWhileTheRecordStandsStill)
{
    addEpic("Checkout");
    writeSettings(R"({"quorl": {"tonightAt": "22:30"}})");
    runTask(board.load(store, projectRoot));
    const WorkSnapshot *read = board.snapshot();
    ASSERT_TRUE(read);

    // Within the reload period and with nothing written, the page switched
    // to shows the snapshot the page left read, unread again.
    clock.advance(4900ms);
    WorkBoardModel next(clock, hub);
    runTask(next.load(store, projectRoot));
    EXPECT_EQ(next.snapshot(), read);
    EXPECT_FALSE(next.issue());
    // A board's own loads read the record, and the next board takes that
    // read.
    runTask(next.load(store, projectRoot));
    WorkBoardModel third(clock, hub);
    runTask(third.load(store, projectRoot));
    ASSERT_TRUE(third.snapshot());
    EXPECT_GT(third.snapshot()->now, read->now);
}

// A snapshot of fifty thousand stories takes tens of milliseconds to free,
// and its last holder is often on the main thread: the shelf taking a newer
// read in place of one whose page has gone, or a board torn down with its
// page. Every snapshot read is therefore a share that frees itself on the
// pool, whoever lets go of it last.
TEST_F(WorkBoardModelTest, EverySnapshotReadIsFreedOnThePoolWhoeverLetsGoLast)
{
    addEpic("Checkout");
    runTask(board.load(store, projectRoot));
    clock.advance(5s);
    WorkBoardModel next(clock, hub);
    runTask(next.load(store, projectRoot));
    for (const WorkBoardModel *read : {&board, &next}) {
        ASSERT_TRUE(read->sharedSnapshot());
        EXPECT_TRUE(std::get_deleter<FreeOnThePool<WorkSnapshot>>(read->sharedSnapshot()));
    }
}

TEST_F(WorkBoardModelTest, ANewBoardReadsForItselfOnceTheRecordOrTheTonightTimeMovedOn)
{
    std::optional<ProjectStore> beside;
    struct Case {
        const char *name;
        std::function<void()> moveOn;
        std::optional<std::filesystem::path> project;
    };
    const Case cases[] = {
        {"a write of the store", [&] { addStory("Pay by card"); }, projectRoot},
        {"a write on another connection to the record",
         [&] {
             beside.emplace(stateDirectory, store->projectID(), hub, clock);
             runTask(beside->insert(Epic(std::nullopt, "Search", "", "", std::nullopt, std::nullopt, std::nullopt,
                                         std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                         std::nullopt, false, false, false)));
         },
         projectRoot},
        {"the reload period over", [&] { clock.advance(5s); }, projectRoot},
        {"another tonight time", [&] { writeSettings(R"({"quorl": {"tonightAt": "23:00"}})"); }, projectRoot},
        {"no project folder to read one from", [] {}, std::nullopt},
    };
    writeSettings(R"({"quorl": {"tonightAt": "22:30"}})");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WorkBoardModel left(clock, hub);
        runTask(left.load(store, projectRoot));
        ASSERT_TRUE(left.snapshot());
        c.moveOn();
        WorkBoardModel next(clock, hub);
        runTask(next.load(store, c.project));
        ASSERT_TRUE(next.snapshot());
        EXPECT_NE(next.snapshot(), left.snapshot());
        EXPECT_NE(*next.snapshot(), *left.snapshot());
    }
}

TEST_F(WorkBoardModelTest, TheShownBoardReloadsAfterEachLoadAndOnItsOwnStoresChanges)
{
    QTemporaryDir otherFolder;
    const auto other = std::make_shared<ProjectStore>(fs::path(otherFolder.path().toStdString()), QUuid::createUuid(),
                                                      hub, clock);
    std::map<QObject *, int> announced;
    const NotificationHub::Subscription listening =
        hub.subscribe(std::string(ProjectStore::didChange), [&](QObject *sender) { ++announced[sender]; });
    const auto write = [&](ProjectStore &in) {
        const int before = announced[&in];
        runTask(in.insert(Epic(std::nullopt, "Search", "", "", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                               std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, false,
                               false)));
        ASSERT_TRUE(waitUntil([&] { return announced[&in] > before; }));
    };

    board.shown(store, projectRoot);
    ASSERT_TRUE(waitUntil([&] { return board.snapshot() != nullptr; }));
    EXPECT_EQ(board.generation(), 1);
    clock.advance(4900ms);
    EXPECT_EQ(board.generation(), 1);
    clock.advance(100ms);
    EXPECT_EQ(board.generation(), 2);
    ASSERT_TRUE(waitUntil([&] { return clock.pendingCount() > 0; }));

    // One load per announcement of its own store; another store's go by.
    write(*store);
    ASSERT_TRUE(waitUntil([&] { return board.snapshot()->epics.size() == 1; }));
    EXPECT_EQ(board.generation(), 3);
    write(*other);
    write(*other);
    EXPECT_EQ(board.generation(), 3);

    // A new store restarts at once; hidden, the board loads no more.
    board.shown(other, std::nullopt);
    EXPECT_EQ(board.generation(), 4);
    board.shown(other, std::nullopt);
    EXPECT_EQ(board.generation(), 4);
    ASSERT_TRUE(waitUntil([&] { return board.snapshot()->epics.size() == 2; }));
    board.hidden();
    EXPECT_FALSE(board.keepingCurrent());
    clock.advance(10s);
    write(*other);
    EXPECT_EQ(board.generation(), 4);
}

} // namespace
} // namespace quorl::testing
