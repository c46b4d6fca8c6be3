#pragma once

#include <string>

namespace quorl {

// One option as a caller hands it over, before it belongs to a show or a
// question and has a position. Nothing checks it until it becomes an
// Option.
struct OptionDraft {
    std::string title;
    std::string detail;
    bool recommended;

    bool operator==(const OptionDraft &) const = default;
};

} // namespace quorl
