#pragma once

#include "core/time/date.h"

#include <QByteArray>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorl {

// The two libraries of a project's governance.
enum class GovernanceKind { patterns, principles };

inline constexpr GovernanceKind allGovernanceKinds[] = {GovernanceKind::patterns, GovernanceKind::principles};

// "patterns" or "principles", the stored form of the kind.
std::string_view governanceKindRawValue(GovernanceKind kind);
std::optional<GovernanceKind> governanceKindFromRawValue(std::string_view raw);
// "pattern" or "principle", the word for one item of the library.
std::string_view governanceKindSingular(GovernanceKind kind);

// One pattern or principle file of a project's library, as read.
struct GovernanceItem {
    // In a listing the path with links resolved; after a save the path written.
    std::filesystem::path url = {};
    GovernanceKind kind = GovernanceKind::patterns;
    // The file's exact bytes: the writer reads the whole frontmatter from them
    // again and the editors notice changes on disk by them.
    QByteArray source = {};
    std::string name = {};
    std::string summary = {};
    std::string content = {};
    std::int64_t version = 1;
    std::string match = {};
    // The globs naming the files the item governs.
    std::vector<std::string> globs = {};
    std::vector<std::string> categories = {};
    // The sub-folder of the library holding the file; empty for patterns.
    std::string folder = {};
    std::optional<std::string> registryID = {};
    std::optional<std::string> lastSyncedHash = {};
    std::optional<std::string> lastSyncedMetadataHash = {};
    std::string visibility = "public";
    std::int64_t contentMatchCount = 0;
    // Filled in by a listing; the distant past otherwise.
    Date modifiedAt = Date::min();

    std::string id() const { return url.string(); }
    bool isLinkedToRegistry() const { return registryID.has_value(); }
    bool operator==(const GovernanceItem &other) const = default;
};

struct GovernanceListing {
    // A file the listing could not read or parse, with the reason in words.
    struct Unreadable {
        GovernanceKind kind = GovernanceKind::patterns;
        std::filesystem::path url;
        std::string why;
        bool operator==(const Unreadable &other) const = default;
    };

    // The library folder, links resolved.
    std::filesystem::path directory;
    std::vector<GovernanceItem> items;
    // One line per unreadable file: its name, ": " and the reason.
    std::vector<std::string> issues;
    std::vector<Unreadable> unreadable;
};

} // namespace quorl
