#pragma once

#include <string>

namespace quorl {

// A model the pickers offer: its id and the title shown for it.
struct ModelChoice {
    std::string id;
    std::string title;

    bool operator==(const ModelChoice &) const = default;
};

} // namespace quorl
