#pragma once

#include "governance/governance_item.h"

#include <filesystem>
#include <optional>
#include <string>

namespace quorl {

// What a registry review is about: a local pattern file, a registry id, or
// both. Held only in memory by whoever shows the review; its identity is its
// only comparison, so two targets for one file are the same review.
struct RegistryReviewTarget {
    std::optional<GovernanceItem> item;
    std::optional<std::string> remoteID;

    // The file's path, else the registry id, else "publish": a local pattern
    // keeps its identity whether or not it was published.
    std::string id() const
    {
        if (item)
            return item->url.string();
        if (remoteID)
            return *remoteID;
        return "publish";
    }

    // What a pattern-install link for `id` reviews: the id, with the
    // project's first pattern linked to it, or none when there is none or
    // the library cannot be listed.
    static RegistryReviewTarget forInstallLink(const std::filesystem::path &project, const std::string &id);
};

} // namespace quorl
