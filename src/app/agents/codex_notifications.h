#pragma once

#include "core/json/json_value.h"

namespace quorl {

class AppModel;

// Applies one message of the Codex app-server, notification or server
// request, to the conversation whose thread it names. A message that names
// no thread of a Codex conversation reaches none: it is logged, and a
// request among them is refused. Never throws.
void handleCodexMessage(AppModel &model, const JSONValue &message);

} // namespace quorl
