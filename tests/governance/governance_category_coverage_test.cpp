#include "governance/governance_category_coverage.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

GovernanceItem coveragePattern(std::string name, std::vector<std::string> categories)
{
    GovernanceItem item;
    item.name = std::move(name);
    item.categories = std::move(categories);
    return item;
}

TEST(GovernanceCategoryCoverageTest, RowsFollowTheProjectsScopesAndNameEachMatchOnce)
{
    using Active = std::optional<std::set<std::string>>;
    const std::vector<GovernanceItem> library = {
        coveragePattern("Cached prices", {"data:caching", "ops:logging"}),
        coveragePattern("Twice", {"ops:logging", "made:up", "ops:logging"}),
        coveragePattern("Cache keys", {"data:caching"}),
    };
    struct Case {
        const char *name;
        std::vector<GovernanceItem> items;
        Active active;
        std::size_t rows;
        std::size_t covered;
        std::vector<std::pair<std::string, std::vector<std::string>>> matched;
    };
    const Case cases[] = {
        {"no scopes named: the whole catalogue",
         library,
         std::nullopt,
         29,
         2,
         {{"data:caching", {"Cached prices", "Cache keys"}}, {"ops:logging", {"Cached prices", "Twice"}}}},
        {"an empty set: no rows", library, std::set<std::string>{}, 0, 0, {}},
        {"an id outside the catalogue is ignored",
         library,
         std::set<std::string>{"ops:logging", "made:up"},
         1,
         1,
         {{"ops:logging", {"Cached prices", "Twice"}}}},
        {"no documents: every row a gap", {}, std::nullopt, 29, 0, {}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const std::vector<GovernanceCategoryCoverage> rows = governanceCategoryCoverage(test.items, test.active);
        ASSERT_EQ(rows.size(), test.rows);
        EXPECT_EQ(governanceCoveredCount(rows), test.covered);
        std::vector<std::pair<std::string, std::vector<std::string>>> matched;
        for (const GovernanceCategoryCoverage &row : rows)
            if (!row.matches.empty())
                matched.emplace_back(std::string(row.category->id), row.matches);
        EXPECT_EQ(matched, test.matched);
    }
    const std::vector<GovernanceCategoryCoverage> all = governanceCategoryCoverage(library, std::nullopt);
    EXPECT_EQ(all.front().category->id, "data:models");
    EXPECT_EQ(all.back().category->id, "architecture:documentation");
}

} // namespace
} // namespace quorl
