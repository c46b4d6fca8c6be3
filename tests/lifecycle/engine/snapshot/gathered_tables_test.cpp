#include "work_record_fixture.h"

#include "lifecycle/engine/snapshot/gathered_tables.h"
#include "record/database/sqlite_database.h"
#include "record/store_session.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace quorl::testing {
namespace {

using GatheredTablesTest = WorkRecordTest;

bool holdsTheEpicOfEachStory(const GatheredTables &tables)
{
    const std::vector<Item> &stories = tables.items.stories ? *tables.items.stories : tables.items.planned;
    for (const Item &story : stories) {
        if (!story.epicID)
            continue;
        bool held = false;
        for (const Epic &epic : tables.epics)
            held = held || epic.id == *story.epicID;
        if (!held)
            return false;
    }
    return true;
}

// Another program moves a story from one epic to the other and deletes the
// epic it left, each move one commit, while the tables are gathered. Its
// commits also keep the connections beside the session from starting on
// one state, so the session reads alone: still every gathering holds one
// state, the story under an epic it holds too.
TEST_F(GatheredTablesTest, EachGatheringReadsOneStateWhileAnotherProgramCommits)
{
    const Epic first = addEpic("First");
    addEpic("Second");
    addStory("Story", first.id);
    const std::string file = perform([](StoreSession &session) { return recordFile(session); });
    ASSERT_FALSE(file.empty());

    std::atomic<bool> gathering{true};
    std::atomic<int> commits{0};
    std::thread other([&] {
        SQLiteDatabase program(file);
        for (int move = 0; gathering; ++move) {
            const std::string to = move % 2 == 0 ? "Second" : "First";
            const std::string from = move % 2 == 0 ? "First" : "Second";
            program.transaction([&] {
                program.run("UPDATE epics SET deleted_at = NULL WHERE title = ?", {SQLValue(to)});
                program.run("UPDATE items SET epic_id = (SELECT id FROM epics WHERE title = ?) WHERE title = 'Story'",
                            {SQLValue(to)});
                program.run("UPDATE epics SET deleted_at = created_at WHERE title = ?", {SQLValue(from)});
            });
            ++commits;
        }
    });
    int mixed = 0;
    for (int round = 0; round < 60; ++round)
        perform([&mixed](StoreSession &session) {
            if (!holdsTheEpicOfEachStory(gatheredTables(session, [](std::vector<StretchSpan>) {})))
                ++mixed;
        });
    gathering = false;
    other.join();
    EXPECT_GT(commits, 60);
    EXPECT_EQ(mixed, 0);
}

} // namespace
} // namespace quorl::testing
