#pragma once

#include "core/json/json_value.h"
#include "core/rpc/rpc_incoming_request.h"

#include <QCoro/QCoroTask>

namespace quorl {

class AppModel;

// Answers a request of the Claude bridge: a "tool/call" of a saved
// conversation goes to the tool handler of that conversation's project,
// as the conversation's own role and subject; anything else is refused
// with a sentence.
QCoro::Task<JSONValue> answerBridgeRequest(AppModel &model, RPCIncomingRequest request);

} // namespace quorl
