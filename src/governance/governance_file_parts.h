#pragma once

#include "core/json/yaml_value.h"

#include <string>

namespace quorl {

struct GovernanceFileParts {
    // A mapping with text keys; empty when the file has no frontmatter.
    YAMLValue metadata = YAMLValue::makeMapping();
    std::string body;
};

// The text without the characters a document body is trimmed of at both
// ends: white space, line breaks, no-break spaces and the byte-order mark.
std::string governanceBodyTrimmed(const std::string &text);

} // namespace quorl
