#pragma once

#include "core/json_value.h"

#include <string>
#include <vector>

namespace quorl {

// A Codex request for input: the questions and whether the turn waits on
// them.
struct CodexQuestions {
    std::string turnID;
    bool isBlocking = true;
    std::vector<JSONValue> questions;

    bool operator==(const CodexQuestions &) const = default;
};

} // namespace quorl
