#pragma once

#include "core/json/json_value.h"

namespace quorl {

class AppModel;

// Applies one notification of the Claude bridge to the conversation it
// names; notifications of unknown conversations and unknown methods are
// dropped. Never throws.
void handleClaudeMessage(AppModel &model, const JSONValue &message);

// Whether a Claude event belongs to the conversation itself rather than to
// a sub-agent one of its tool calls started.
bool isTopLevelClaudeEvent(const JSONValue &event);

} // namespace quorl
