#pragma once

#include "governance/governance_category.h"
#include "governance/governance_item.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorl {

// One design scope the project asks for, with the names of the documents
// that list it, in library order, each document once.
struct GovernanceCategoryCoverage {
    const GovernanceCategory *category = nullptr;
    std::vector<std::string> matches = {};
};

// The catalogue's entries the project asks for, in catalogue order: every
// entry when it names none, none for an empty set. Ids outside the
// catalogue, asked for or listed, count for nothing.
std::vector<GovernanceCategoryCoverage> governanceCategoryCoverage(const std::vector<GovernanceItem> &items,
                                                                   const std::optional<std::set<std::string>> &active);

// How many of the rows at least one document lists.
std::size_t governanceCoveredCount(const std::vector<GovernanceCategoryCoverage> &rows);

} // namespace quorl
