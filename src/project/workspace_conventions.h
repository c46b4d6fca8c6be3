#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quorl {

// The industry conventions a project can ask every agent to follow. An id
// is its group's id, a colon and a slug; the directive is the sentence the
// agents are given.
struct WorkspaceConvention {
    std::string id;
    std::string title;
    std::string directive;
};

struct WorkspaceConventions {
    // The fourteen conventions, in the order they are offered.
    static const std::vector<WorkspaceConvention> &all();
    static const std::map<std::string, std::string> &directives();
    static bool contains(std::string_view id);
    // The title of the convention with exactly this id, else the id itself.
    static std::string label(std::string_view id);
};

struct ConventionGroup {
    std::string id;
    std::string title;
    std::vector<std::string> items;

    bool operator==(const ConventionGroup &) const = default;

    // The five groups, each with its conventions in catalogue order.
    static const std::vector<ConventionGroup> &all();
};

enum class ConventionPreset { vibe, balanced, production };

struct ConventionPresets {
    static const std::vector<ConventionPreset> &allCases();
    static std::string_view rawValue(ConventionPreset preset);
    static std::set<std::string> ids(ConventionPreset preset);
    // The preset named by its raw text; none for any other text.
    static std::optional<ConventionPreset> fromRawValue(std::string_view text);
    // The first preset, in case order, whose ids equal the catalogue ids of
    // `chosen` (ids outside the catalogue are ignored); none when no preset
    // does.
    static std::optional<ConventionPreset> matching(const std::set<std::string> &chosen);
};

} // namespace quorl
