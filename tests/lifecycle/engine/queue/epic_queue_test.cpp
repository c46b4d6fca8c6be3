#include "work_record_fixture.h"

#include "lifecycle/engine/queue/epic_queue.h"
#include "record/project_store.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace quorl::testing {
namespace {

class EpicQueueTest : public WorkRecordTest {
protected:
    // Four queued epics A, B, C, D, at positions 1 … 4.
    void SetUp() override
    {
        for (const char *title : {"A", "B", "C", "D"}) {
            Epic epic = addStartedEpic(title, false);
            epic.queueOrder = static_cast<std::int64_t>(epics.size() + 1);
            epics.push_back(change(epic));
        }
    }
    std::vector<QUuid> ids(const std::string &titles) const
    {
        std::vector<QUuid> result;
        for (char title : titles)
            result.push_back(epics[std::size_t(title - 'A')].id);
        return result;
    }
    Epic stored(const QUuid &id) { return *runTask(store->fetch<Epic>(id)); }
    std::vector<std::optional<std::int64_t>> positions()
    {
        std::vector<std::optional<std::int64_t>> result;
        for (const Epic &epic : epics)
            result.push_back(stored(epic.id).queueOrder);
        return result;
    }

    std::vector<Epic> epics;
};

TEST_F(EpicQueueTest, ReorderPutsTheMovedEpicDirectlyBeforeItsTarget)
{
    struct Case {
        const char *name;
        char moved;
        std::optional<char> target;
        std::optional<std::string> order;
    };
    const std::vector<Case> cases{
        {"from below", 'D', 'B', "ADBC"},
        {"from above", 'A', 'C', "BACD"},
        {"onto the next card", 'B', 'C', "ABCD"},
        {"to the end", 'B', std::nullopt, "ACDB"},
        {"on itself", 'C', 'C', std::nullopt},
    };
    for (const Case &each : cases) {
        std::optional<QUuid> target;
        if (each.target)
            target = epics[std::size_t(*each.target - 'A')].id;
        const auto order = EpicQueue::reordered(ids("ABCD"), epics[std::size_t(each.moved - 'A')].id, target);
        if (each.order)
            EXPECT_EQ(order, ids(*each.order)) << each.name;
        else
            EXPECT_EQ(order, std::nullopt) << each.name;
    }
}

TEST_F(EpicQueueTest, ReorderOfAnEpicOutsideTheQueueChangesNothingAndAnUnknownTargetMeansTheEnd)
{
    EXPECT_EQ(EpicQueue::reordered(ids("ABC"), epics[3].id, epics[0].id), std::nullopt);
    EXPECT_EQ(EpicQueue::reordered(ids("ABC"), epics[0].id, epics[3].id), ids("BCA"));
}

TEST_F(EpicQueueTest, PlaceWritesOnlyTheEpicsWhosePositionChanges)
{
    clock.advance(Duration(60'000));
    runTask(EpicQueue::place(ids("ADBC"), store));

    EXPECT_EQ(positions(), (std::vector<std::optional<std::int64_t>>{1, 3, 4, 2}));
    EXPECT_EQ(stored(epics[0].id).updatedAt, epics[0].updatedAt);
    EXPECT_NE(stored(epics[3].id).updatedAt, epics[3].updatedAt);
}

TEST_F(EpicQueueTest, EpicsWithoutAPositionAllReceiveOne)
{
    for (Epic &epic : epics) {
        epic.queueOrder = std::nullopt;
        epic = change(epic);
    }
    runTask(EpicQueue::place(ids("BADC"), store));

    EXPECT_EQ(positions(), (std::vector<std::optional<std::int64_t>>{2, 1, 4, 3}));
}

TEST_F(EpicQueueTest, AGoneEpicWritesNothingAndSaysSo)
{
    runTask(store->remove<Epic>(epics[2].id));
    try {
        runTask(EpicQueue::place(ids("DABC"), store));
        FAIL() << "placed a queue holding a deleted epic";
    } catch (const std::exception &error) {
        EXPECT_STREQ(error.what(), "An epic moved out of the record.");
    }
    EXPECT_EQ(stored(epics[3].id).queueOrder, 4);
    EXPECT_EQ(stored(epics[0].id).queueOrder, 1);
}

TEST_F(EpicQueueTest, TwoQuickDropsLeaveDistinctPositionsOneToN)
{
    // Both orders are computed from the same snapshot and both writes are
    // under way before either ends.
    auto first = EpicQueue::place(ids("DABC"), store);
    auto second = EpicQueue::place(ids("ACBD"), store);
    runTask(std::move(first));
    runTask(std::move(second));

    std::set<std::int64_t> held;
    for (const auto &position : positions())
        held.insert(position.value_or(0));
    EXPECT_EQ(held, (std::set<std::int64_t>{1, 2, 3, 4}));
    EXPECT_EQ(positions(), (std::vector<std::optional<std::int64_t>>{1, 3, 2, 4}));
}

TEST_F(EpicQueueTest, ThePlacedOrderIsTheSnapshotsQueue)
{
    runTask(EpicQueue::place(ids("CDAB"), store));
    std::vector<QUuid> queued;
    for (const EpicEntry &entry : load().queued())
        queued.push_back(entry.id);
    EXPECT_EQ(queued, ids("CDAB"));
}

} // namespace
} // namespace quorl::testing
