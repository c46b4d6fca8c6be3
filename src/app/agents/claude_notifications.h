#pragma once

#include "core/json/json_value.h"

namespace quorl {

class AppModel;

// Applies one notification of the Claude bridge to the conversation it
// names; notifications of unknown conversations and unknown methods are
// dropped. Never throws.
void handleClaudeMessage(AppModel &model, const JSONValue &message);

} // namespace quorl
