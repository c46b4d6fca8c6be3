#include "overview_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

using HousekeepingRows = OverviewTest;

std::vector<std::string> whats(const std::vector<HousekeepingRow> &rows)
{
    std::vector<std::string> texts;
    for (const HousekeepingRow &row : rows)
        texts.push_back(row.what);
    return texts;
}

const HousekeepingRow &rowNamed(const LifecycleOverview &overview, const std::string &what)
{
    for (const HousekeepingRow &row : overview.housekeeping)
        if (row.what == what)
            return row;
    throw std::runtime_error("no row " + what);
}

TEST_F(HousekeepingRows, AProposedRowIsDecidedThroughItsLatestOpenInput)
{
    const Finding finding = addFindingWith(FindingKind::cleanup, "Old scripts", FindingStatus::proposed);
    addInput(InputKind::housekeeping, finding.id);
    const Input later = addInput(InputKind::housekeeping, finding.id);
    const HousekeepingRow row = rowNamed(overview(), "Old scripts");
    EXPECT_EQ(row.status, HousekeepingRow::Status::proposed);
    EXPECT_EQ(row.input, later.id);
}

TEST_F(HousekeepingRows, SetUpRowsComeFirstInSetupOrder)
{
    const Finding plain = addFindingWith(FindingKind::cleanup, "Old scripts", FindingStatus::proposed);
    addInput(InputKind::housekeeping, plain.id);
    addFindingWith(FindingKind::setup, "Surfaces", FindingStatus::proposed, SetupPart::surfaces);
    addFindingWith(FindingKind::setup, "Readme", FindingStatus::open, SetupPart::readme);
    addFindingWith(FindingKind::setup, "Tests", FindingStatus::proposed, SetupPart::tests);
    addFindingWith(FindingKind::optimisation, "Cache builds", FindingStatus::open);

    const LifecycleOverview loaded = overview();
    EXPECT_THAT(whats(loaded.housekeeping),
                ElementsAre("Readme", "Tests", "Surfaces", "Old scripts", "Cache builds"));
    EXPECT_EQ(rowNamed(loaded, "Tests").input, std::nullopt);
    EXPECT_EQ(rowNamed(loaded, "Readme").status, HousekeepingRow::Status::toDo);
    EXPECT_EQ(loaded.housekeepingOpen, 5);
    EXPECT_EQ(loaded.housekeepingProposed, 1);
    EXPECT_EQ(loaded.housekeepingSetUp, 3);
    EXPECT_EQ(loaded.housekeepingCount(), "3 to set up · 1 proposed");
    EXPECT_THAT(whats(loaded.setupRows()), ElementsAre("Readme", "Tests", "Surfaces"));
}

TEST_F(HousekeepingRows, ADoItDecisionMakesAWorkingRowAndAnyOtherIsLeftOut)
{
    const Finding doing = addFindingWith(FindingKind::cleanup, "Old scripts", FindingStatus::proposed);
    answer(addInput(InputKind::housekeeping, doing.id), InputVerdict::doIt);
    const Finding dismissed = addFindingWith(FindingKind::cleanup, "Unused icons", FindingStatus::proposed);
    answer(addInput(InputKind::housekeeping, dismissed.id), InputVerdict::dismiss);
    addFindingWith(FindingKind::cleanup, "Never asked", FindingStatus::proposed);
    addFindingWith(FindingKind::cleanup, "Dismissed", FindingStatus::dismissed);

    const LifecycleOverview loaded = overview();
    ASSERT_EQ(loaded.housekeeping.size(), 1u);
    EXPECT_EQ(loaded.housekeeping[0].what, "Old scripts");
    EXPECT_EQ(loaded.housekeeping[0].status, HousekeepingRow::Status::working);
    EXPECT_EQ(loaded.housekeeping[0].input, std::nullopt);
    EXPECT_EQ(loaded.housekeepingCount(), "1 open · 0 proposed");
    EXPECT_THAT(logged(), ElementsAre("The proposed finding 'Unused icons' has no input open and was not done.",
                                      "The proposed finding 'Never asked' has no input open and was not done."));
}

TEST_F(HousekeepingRows, DoneRowsOfTheLastTwoWeeksComeLastNewestFirst)
{
    clock.advance(60 * 24h);
    const Finding open = addFindingWith(FindingKind::cleanup, "Still open", FindingStatus::open);
    const Date now = open.createdAt + 90min;
    addFindingWith(FindingKind::cleanup, "Too old", FindingStatus::done, std::nullopt, now - 1'209'601s);
    addFindingWith(FindingKind::cleanup, "Exactly two weeks", FindingStatus::done, std::nullopt, now - 1'209'600s);
    addFindingWith(FindingKind::setup, "Readme done", FindingStatus::done, SetupPart::readme, now - 10s);
    addFindingWith(FindingKind::cleanup, "Same moment", FindingStatus::done, std::nullopt, now - 10s);

    const LifecycleOverview loaded = runTask(LifecycleOverview::load(store, now, log));
    EXPECT_THAT(whats(loaded.housekeeping), ElementsAre("Still open", "Readme done", "Same moment", "Exactly two weeks"));
    EXPECT_EQ(loaded.housekeeping[0].age, "1h");
    EXPECT_EQ(loaded.housekeeping[0].status, HousekeepingRow::Status::toDo);
    EXPECT_EQ(loaded.housekeeping[1].status, HousekeepingRow::Status::done);
    EXPECT_EQ(loaded.housekeeping[1].part, SetupPart::readme);
    EXPECT_TRUE(loaded.setupRows().empty()) << "a done set-up row is no longer missing";
    EXPECT_EQ(loaded.housekeepingOpen, 1);
}

} // namespace
} // namespace quorl::testing
