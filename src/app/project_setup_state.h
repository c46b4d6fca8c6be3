#pragma once

#include "record/setup/finding.h"

#include <optional>
#include <string>
#include <vector>

namespace quorl {

// A session's published setup state: the README excerpt agents are given
// and the unsettled setup findings, in the record's order.
struct ProjectSetupState {
    std::optional<std::string> projectText;
    std::vector<Finding> findings;

    bool operator==(const ProjectSetupState &) const = default;

    // The setup section of the project manager's opening.
    std::string recordText() const;
};

} // namespace quorl
