#pragma once

#include "app/agents/agent_client.h"

namespace quorl {

class AppModel;
class ConnectionStart;
class ConversationRuntime;

// Records the message with its recovery copy saved, then sends it to the
// conversation's agent after every earlier send of the conversation. A
// recovery copy that cannot be saved refuses the message and gives the
// draft back; every later failure lands in the runtime. Gives the send's
// end, already finished for a refused message.
std::shared_ptr<ConnectionStart> dispatchMessage(AppModel &model, ConversationRuntime &runtime, DispatchRequest request);

// Settles each message whose send was reported unconfirmed once its agent
// has taken it after all: the error that said so goes, the draft given back
// goes (unless the person has changed it) and the title follows the
// message. A message the agent cancelled or refused is only forgotten.
void settleLateDeliveries(AppModel &model, ConversationRuntime &runtime);

// The composer's send: the trimmed draft and the staged attachments as a
// new message. Does nothing while the draft cannot be sent, while the
// record needs saving or while the agent waits for answers to questions.
void sendDraft(AppModel &model, ConversationRuntime &runtime);

} // namespace quorl
