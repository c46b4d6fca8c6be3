#pragma once

#include "app/agents/approval.h"
#include "core/json/json_value.h"

#include <optional>
#include <string>
#include <vector>

namespace quorl::testing {

// A waiting approval of the tool `title`, as the scenes show it.
Approval sampleApproval(const std::string &title, JSONValue detail, std::vector<JSONValue> questions = {},
                        std::optional<std::string> heldBy = std::nullopt);

} // namespace quorl::testing
