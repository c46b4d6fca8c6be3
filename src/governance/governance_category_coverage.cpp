#include "governance/governance_category_coverage.h"

#include <algorithm>

namespace quorl {

std::vector<GovernanceCategoryCoverage> governanceCategoryCoverage(const std::vector<GovernanceItem> &items,
                                                                   const std::optional<std::set<std::string>> &active)
{
    std::vector<GovernanceCategoryCoverage> rows;
    for (const GovernanceCategory &category : GovernanceCategory::all()) {
        if (active && !active->contains(std::string(category.id)))
            continue;
        GovernanceCategoryCoverage row{&category};
        for (const GovernanceItem &item : items)
            if (std::find(item.categories.begin(), item.categories.end(), category.id) != item.categories.end())
                row.matches.push_back(item.name);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::size_t governanceCoveredCount(const std::vector<GovernanceCategoryCoverage> &rows)
{
    return static_cast<std::size_t>(
        std::count_if(rows.begin(), rows.end(), [](const GovernanceCategoryCoverage &row) { return !row.matches.empty(); }));
}

} // namespace quorl
