#pragma once

#include "lifecycle/engine/environments/environment_closure.h"

#include <optional>
#include <string>
#include <vector>

namespace quorl {

// A story merged into its target branch: the commit that holds it there,
// the warnings its gate evidence earned, and what closing its environment
// did (none when the close failed and was noted instead).
struct MergeOutcome {
    std::string into;
    std::string commit;
    std::vector<std::string> warnings;
    std::optional<EnvironmentClosure> closed;

    bool operator==(const MergeOutcome &) const = default;
};

} // namespace quorl
