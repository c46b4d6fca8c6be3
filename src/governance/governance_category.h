#pragma once

#include <span>
#include <string>
#include <string_view>

namespace quorl {

// One design scope a pattern can say it covers, as its frontmatter key
// `categories` lists it. The catalogue is fixed and built in; no file adds to it.
struct GovernanceCategory {
    std::string_view id;
    std::string_view name;
    // The group's display name, stored of its own: nothing derives it from the id.
    std::string_view group;
    std::string_view description;

    // The 29 categories in display order: Data, Frontend, Backend, Quality, Ops, Architecture.
    static std::span<const GovernanceCategory> all();
    // The name of the category with exactly this id, else the id unchanged,
    // so an id typed by hand or carried in from the registry still shows.
    static std::string label(std::string_view id);
};

} // namespace quorl
