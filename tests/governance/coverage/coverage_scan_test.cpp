#include "governance/coverage/coverage_scan.h"

#include "governance/governance_item.h"

#include <gtest/gtest.h>

#include <limits>

namespace quorl {
namespace {

GovernanceItem coverageTestItem(GovernanceKind kind, std::string path, std::vector<std::string> globs)
{
    GovernanceItem item;
    item.kind = kind;
    item.url = std::move(path);
    item.globs = std::move(globs);
    return item;
}

TEST(CoverageScanTest, WritesByteCountsWithTheThousandThresholds)
{
    const std::vector<std::pair<std::int64_t, std::string>> cases = {
        {0, "0 B"},           {999, "999 B"},         {1000, "1.0 KB"},        {1536, "1.5 KB"},
        {10240, "10 KB"},     {1'023'999, "1000 KB"}, {1'024'000, "1.0 MB"},   {5'242'880, "5.0 MB"},
        {8'388'608, "8.0 MB"}, {5'368'709'120, "5.0 GB"}, {5'497'558'138'880, "5120 GB"},
    };
    for (const auto &[bytes, text] : cases)
        EXPECT_EQ(CoverageScan::size(bytes), text) << bytes;
}

TEST(CoverageScanTest, WritesPercentagesRoundedHalfAwayFromZero)
{
    const std::vector<std::pair<double, std::string>> cases = {
        {0.0, "0%"}, {1.0, "100%"}, {0.125, "13%"}, {0.005, "1%"}, {0.004, "0%"}, {1.0 / 3.0, "33%"}, {1.5, "150%"},
    };
    for (const auto &[fraction, text] : cases)
        EXPECT_EQ(CoverageScan::percent(fraction), text) << fraction;
}

TEST(CoverageScanTest, CatalogKeyIgnoresItemOrderAndFollowsEveryGlobKindAndPath)
{
    const GovernanceItem errors = coverageTestItem(GovernanceKind::patterns, "/p/.quorl/patterns/errors.md",
                                                   {"src/**/*.cpp", "src/**/*.h"});
    const GovernanceItem docs = coverageTestItem(GovernanceKind::principles, "/p/docs/plain.md", {"docs/**"});
    const std::string key = CoverageScan::catalogKey({errors, docs});
    EXPECT_EQ(key, "patterns:/p/.quorl/patterns/errors.md:src/**/*.cpp,src/**/*.h\n"
                   "principles:/p/docs/plain.md:docs/**");
    EXPECT_EQ(CoverageScan::catalogKey({docs, errors}), key);
    EXPECT_EQ(CoverageScan::catalogKey({}), "");

    GovernanceItem changedGlob = errors;
    changedGlob.globs[1] = "src/**/*.hpp";
    GovernanceItem changedKind = docs;
    changedKind.kind = GovernanceKind::patterns;
    GovernanceItem moved = docs;
    moved.url = "/p/docs/other.md";
    for (const auto &items : std::vector<std::vector<GovernanceItem>>{
             {changedGlob, docs}, {errors, changedKind}, {errors, moved}, {errors}})
        EXPECT_NE(CoverageScan::catalogKey(items), key);
}

TEST(CoverageScanTest, StatusFollowsTheTwoListsAndCountsEachKind)
{
    CoverageScan scan;
    scan.files = {
        {"a", 1, 1, {"/p1", "/p2"}, {"/q"}},
        {"b", 1, 1, {"/p1"}, {}},
        {"c", 1, 1, {}, {"/q"}},
        {"d", 1, 1, {}, {}},
    };
    const std::vector<CoverageStatus> expected = {CoverageStatus::both, CoverageStatus::patterns,
                                                  CoverageStatus::principles, CoverageStatus::unmanaged};
    for (std::size_t index = 0; index < expected.size(); ++index)
        EXPECT_EQ(scan.files[index].status(), expected[index]) << scan.files[index].path;
    EXPECT_EQ(scan.totals(), (CoverageTotals{4, 4, 2, 2, 1}));
    EXPECT_EQ(coverageStatusFromRawValue("principles"), CoverageStatus::principles);
    EXPECT_EQ(coverageStatusFromRawValue("none"), std::nullopt);
}

// Sparse files on tmpfs or XFS may each claim up to 8 EiB: a few of them
// add up past what the total holds, which then stays at its largest
// rather than wrapping round to a negative size.
TEST(CoverageScanTest, TheByteTotalOfHugeSparseFilesStaysAtTheLargestItHolds)
{
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    CoverageScan scan;
    scan.files = {{"disk.img", largest, 0, {}, {}}, {"copy.img", largest, 0, {}, {}}, {"a", 1, 1, {}, {}}};
    EXPECT_EQ(scan.totals(), (CoverageTotals{3, largest, 0, 0, 3}));
}

} // namespace
} // namespace quorl
