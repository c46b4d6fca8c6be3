#include "governance/governance_category.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace quorl {
namespace {

TEST(GovernanceCategoryTest, CatalogueKeepsItsOrderAndGroups)
{
    const auto all = GovernanceCategory::all();
    ASSERT_EQ(all.size(), 29u);
    EXPECT_EQ(all.front().id, "data:models");
    EXPECT_EQ(all.back().id, "architecture:documentation");

    // Groups run in one stretch each, in this order and with these sizes.
    std::vector<std::pair<std::string, int>> groups;
    for (const GovernanceCategory &category : all) {
        if (groups.empty() || groups.back().first != category.group)
            groups.emplace_back(std::string(category.group), 0);
        ++groups.back().second;
    }
    const std::vector<std::pair<std::string, int>> expected{{"Data", 5},    {"Frontend", 7}, {"Backend", 5},
                                                            {"Quality", 4}, {"Ops", 4},      {"Architecture", 4}};
    EXPECT_EQ(groups, expected);

    std::vector<std::string_view> ids;
    for (const GovernanceCategory &category : all) {
        EXPECT_EQ(std::count(ids.begin(), ids.end(), category.id), 0) << category.id;
        ids.push_back(category.id);
        EXPECT_FALSE(category.description.empty()) << category.id;
    }
}

TEST(GovernanceCategoryTest, LabelsKnownIdsAndFallsBackToTheIdItself)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {"data:models", "Data Models"},
        {"frontend:error-handling", "Error Handling"},
        {"backend:error-handling", "Error Handling"},
        {"quality:linting", "Linting & Formatting"},
        {"quality:ci-cd", "CI/CD"},
        {"architecture:documentation", "Documentation"},
        {"ops:unknown", "ops:unknown"},
        {"Data:models", "Data:models"},
        {"DATA:MODELS", "DATA:MODELS"},
        {" data:models", " data:models"},
        {"data:models ", "data:models "},
        {"Data Models", "Data Models"},
        {"models", "models"},
        {"", ""},
    };
    for (const auto &[id, label] : cases)
        EXPECT_EQ(GovernanceCategory::label(id), label) << '"' << id << '"';
}

} // namespace
} // namespace quorl
