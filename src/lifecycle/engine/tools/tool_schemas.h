#pragma once

#include "core/json/json_value.h"

#include <string_view>

namespace quorl {

// The agents' tool catalogue, the very file the Claude bridge offers from
// (names, roles, descriptions and input schemas), built into the program so
// the engine reads its tools' arguments by the schemas the agent was shown.
// {"tools": [{"name", "roles", "description", "input"}, ...]}
const JSONValue &toolCatalogue();
// The input schema of a tool, or none for a name the catalogue lacks.
const JSONValue *toolInputSchema(std::string_view tool);

} // namespace quorl
