#include "conversations/lifecycle_record_fixture.h"
#include "lifecycle/models/planning_items.h"
#include "lifecycle/models/planning_order.h"
#include "record/project_store.h"
#include "support/failure_of.h"

#include <limits>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

QUuid orderID(int n)
{
    return QUuid(QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

PlanningRow orderRow(int n, ItemPriority priority, std::int64_t rank)
{
    PlanningRow row{};
    row.id = orderID(n);
    row.priority = priority;
    row.rank = rank;
    return row;
}

TEST(PlanningOrderTest, MoveRenumbersTheTargetPriorityAndPlacesOnlyWhatChanges)
{
    using P = ItemPriority;
    struct Case {
        const char *name;
        std::vector<PlanningRow> rows;
        int moved;
        P to;
        std::optional<int> before;
        std::vector<PlanningPlacement> placements;
    };
    const Case cases[] = {
        {"into an empty priority", {orderRow(1, P::low, 4)}, 1, P::high, std::nullopt, {{orderID(1), P::high, 0}}},
        {"to the end of 0, 1, 2",
         {orderRow(1, P::high, 0), orderRow(2, P::high, 1), orderRow(3, P::high, 2), orderRow(4, P::low, 0)},
         4, P::high, std::nullopt, {{orderID(4), P::high, 3}}},
        {"in front of the second of ranks 5 and 9",
         {orderRow(1, P::normal, 5), orderRow(2, P::normal, 9), orderRow(3, P::low, 0)},
         3, P::normal, 2,
         {{orderID(1), P::normal, 0}, {orderID(3), P::normal, 1}, {orderID(2), P::normal, 2}}},
        {"equal ranks keep their order",
         {orderRow(1, P::normal, 3), orderRow(2, P::normal, 3), orderRow(3, P::low, 0)},
         3, P::normal, std::nullopt,
         {{orderID(1), P::normal, 0}, {orderID(2), P::normal, 1}, {orderID(3), P::normal, 2}}},
        {"a target in another priority puts it at the end",
         {orderRow(1, P::high, 0), orderRow(2, P::low, 0), orderRow(3, P::unsorted, 0)},
         3, P::high, 2, {{orderID(3), P::high, 1}}},
        {"where it already is", {orderRow(1, P::high, 0), orderRow(2, P::high, 1)}, 2, P::high, std::nullopt, {}},
        {"an id no row has", {orderRow(1, P::high, 0)}, 9, P::high, std::nullopt, {}},
        {"before itself", {orderRow(1, P::high, 0), orderRow(2, P::low, 0)}, 2, P::high, 2, {}},
        {"the priority left keeps its gap",
         {orderRow(1, P::low, 0), orderRow(2, P::low, 1), orderRow(3, P::low, 2)},
         2, P::high, std::nullopt, {{orderID(2), P::high, 0}}},
    };
    for (const Case &c : cases) {
        const std::optional<QUuid> before = c.before ? std::optional(orderID(*c.before)) : std::nullopt;
        EXPECT_EQ(PlanningOrder::move(orderID(c.moved), c.to, before, c.rows), c.placements) << c.name;
    }
}

class PlanningWritesTest : public LifecycleRecordTest {
protected:
    Item ranked(const std::string &title, ItemPriority priority, std::int64_t rank,
                std::optional<Resolution> resolution = std::nullopt)
    {
        const std::optional<Date> resolvedAt = resolution ? std::optional(now) : std::nullopt;
        return add(Item(title, "", priority, rank, ItemSourceKind::errors, 1, std::nullopt, std::nullopt, resolution,
                        resolvedAt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                        std::nullopt, false, PrototypeWish::optional));
    }
    Item fetched(const QUuid &id) { return *runTask(store->fetch<Item>(id)); }
    Item create(std::string title, std::string description = "", std::optional<ItemShape> becomes = std::nullopt,
                PrototypeWish wish = PrototypeWish::optional)
    {
        return runTask(PlanningItems::create(std::move(title), std::move(description), becomes, wish, store));
    }
};

TEST_F(PlanningWritesTest, ApplyStopsAtAnItemThatIsGoneAndKeepsTheEarlierWrites)
{
    const Item first = ranked("First", ItemPriority::low, 7);
    const Item gone = ranked("Gone", ItemPriority::low, 8);
    const Item last = ranked("Last", ItemPriority::low, 9);
    runTask(store->remove<Item>(gone.id));
    const std::vector<PlanningPlacement> placements{{first.id, ItemPriority::high, 0},
                                                    {gone.id, ItemPriority::high, 1},
                                                    {last.id, ItemPriority::high, 2}};
    EXPECT_EQ(failureOf([&] { runTask(PlanningOrder::apply(placements, store)); }),
              "That item is no longer in the record.");
    EXPECT_EQ(fetched(first.id).priority, ItemPriority::high);
    EXPECT_EQ(fetched(first.id).rank, 0);
    EXPECT_EQ(fetched(last.id).priority, ItemPriority::low) << "nothing after the gap is written";
    EXPECT_EQ(fetched(last.id).rank, 9);
}

TEST_F(PlanningWritesTest, ANewItemIsTheLastUnsortedOne)
{
    ranked("Unsorted 0", ItemPriority::unsorted, 0);
    ranked("Unsorted 3", ItemPriority::unsorted, 3);
    ranked("High", ItemPriority::high, 10);
    ranked("Resolved", ItemPriority::unsorted, 20, Resolution::wontDo);
    const Item made = create("  Dark mode \n", "\n  For the night shift.  ", ItemShape::epic, PrototypeWish::required);
    EXPECT_EQ(made.rank, 4) << "other priorities and resolved items do not count";
    EXPECT_EQ(made.title, "Dark mode");
    EXPECT_EQ(made.body, "For the night shift.");
    EXPECT_EQ(made.priority, ItemPriority::unsorted);
    EXPECT_EQ(made.sourceKind, ItemSourceKind::person);
    EXPECT_EQ(made.sourceCount, 1);
    EXPECT_EQ(made.becomes, ItemShape::epic);
    EXPECT_EQ(made.prototype, PrototypeWish::required);
    EXPECT_FALSE(made.readyTonight);
    EXPECT_FALSE(made.firstSeenAt || made.lastSeenAt || made.resolution || made.outcome || made.planItemID);
    EXPECT_EQ(fetched(made.id), made);
}

// A rank another program left at the largest integer has no number after
// it; one more wrapped round to the smallest and put the new item first.
TEST_F(PlanningWritesTest, ANewItemAfterTheLargestRankSharesItAndDoesNotWrapRound)
{
    ranked("Far", ItemPriority::unsorted, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(create("Search").rank, std::numeric_limits<std::int64_t>::max());
}

TEST_F(PlanningWritesTest, TheFirstNewItemTakesRankZeroAndABlankTitleIsRefused)
{
    ranked("High", ItemPriority::high, 6);
    const Item made = create("Search");
    EXPECT_EQ(made.rank, 0);
    EXPECT_EQ(made.body, "");
    EXPECT_FALSE(made.becomes);
    EXPECT_EQ(failureOf([&] { create(" \n\t "); }), "A new item needs its title.");
    EXPECT_EQ(runTask(store->list<Item>()).size(), 2u);
}

} // namespace
} // namespace quorl::testing
