#pragma once

#include "governance/governance_item.h"

#include <string>
#include <vector>

namespace quorl {

// What a library page lays out from its listing: the documents that match the
// search, whether they stand in sub-folder groups, those groups in order and
// the flat order of the cards for stepping from one to the next. Nothing is
// kept between reads: the page builds one per redraw from its three fields.
struct GovernanceCollection {
    struct Group {
        // The sub-folder shared by the group's documents; "" for the library
        // folder itself and for the one group of an ungrouped list.
        std::string name;
        std::vector<GovernanceItem> items;

        const std::string &id() const { return name; }
    };

    std::vector<GovernanceItem> items;
    GovernanceKind kind = GovernanceKind::patterns;
    // The search text as typed.
    std::string query;

    // The items holding the trimmed query in one of their texts (case and
    // accents ignored), in their given order; every item for a blank query.
    // A collection about to go gives up its items rather than copying them:
    // a library of thousands is copied whole with each copy, on every redraw.
    std::vector<GovernanceItem> filtered() const &;
    std::vector<GovernanceItem> filtered() &&;
    // Principles with any document in a sub-folder are grouped; decided on
    // the whole list, so a search does not take the headings away.
    bool grouped() const;
    std::vector<Group> groups() const &;
    std::vector<Group> groups() &&;
    std::vector<GovernanceItem> ordered() const &;
    std::vector<GovernanceItem> ordered() &&;
};

} // namespace quorl
