#include "lifecycle/engine/snapshot/lifecycle_overview.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

TEST(LifecycleOverviewTexts, HousekeepingCountPrefersSetUps)
{
    struct Case {
        int setUp;
        int open;
        int proposed;
        const char *text;
    };
    const Case cases[] = {
        {0, 4, 2, "4 open · 2 proposed"},
        {1, 9, 2, "1 to set up · 2 proposed"},
        {0, 0, 0, "0 open · 0 proposed"},
    };
    for (const Case &each : cases) {
        LifecycleOverview overview;
        overview.housekeepingSetUp = each.setUp;
        overview.housekeepingOpen = each.open;
        overview.housekeepingProposed = each.proposed;
        EXPECT_EQ(overview.housekeepingCount(), each.text);
    }
}

TEST(LifecycleOverviewTexts, CountedNounsAndGoingOnLabels)
{
    EXPECT_EQ(LifecycleOverview::count(0, "item"), "0 items");
    EXPECT_EQ(LifecycleOverview::count(1, "item"), "1 item");
    EXPECT_EQ(LifecycleOverview::count(2, "story", "stories"), "2 stories");
    EXPECT_EQ(LifecycleOverview::count(1, "story", "stories"), "1 story");

    EXPECT_EQ((GoingOn{GoingOn::State::gate, {"a", "b"}}.label()), "2 in a gate");
    EXPECT_EQ((GoingOn{GoingOn::State::coding, {"a", "b", "c"}}.label()), "3 coding");
    for (GoingOn::State state : GoingOn::states())
        EXPECT_EQ(GoingOn::fromRawValue(GoingOn::rawValue(state)), state);
    EXPECT_EQ(GoingOn::fromRawValue("gate"), std::nullopt) << "only the display texts name a state";
}

TEST(LifecycleOverviewTexts, SetupRowsAreTheOpenRowsWithAPart)
{
    HousekeepingRow readme;
    readme.part = SetupPart::readme;
    readme.status = HousekeepingRow::Status::proposed;
    HousekeepingRow doneTests = readme;
    doneTests.part = SetupPart::tests;
    doneTests.status = HousekeepingRow::Status::done;
    HousekeepingRow plain;
    plain.status = HousekeepingRow::Status::toDo;
    LifecycleOverview overview;
    overview.housekeeping = {readme, plain, doneTests};
    EXPECT_EQ(overview.setupRows(), std::vector<HousekeepingRow>{readme});
}

} // namespace
} // namespace quorl::testing
