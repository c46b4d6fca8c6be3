#pragma once

#include "conversations/composer/conversation_attachment.h"
#include "core/conversations/provider.h"
#include "core/json/json_value.h"
#include "core/rpc/rpc_incoming_request.h"

#include <QCoro/QCoroTask>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

class AppModel;
class ConnectionStart;
class ConversationRuntime;

// A message to send into a conversation's agent.
struct DispatchRequest {
    std::string text;
    std::vector<ConversationAttachment> attachments;
    std::string permissionMode;
    std::string id;
    bool restoreDraftOnFailure = true;
    bool clearDraft = false;
    std::optional<std::string> sender;
};

// What the application model leaves to the agent client: speaking each
// back-end's protocol. Every call runs on the main thread and gets the
// model it acts for.
class AgentClient {
public:
    virtual ~AgentClient() = default;

    // Starts the back-end's child, sends its handshake and installs its
    // listeners; throws when the child cannot start or the handshake fails.
    virtual QCoro::Task<void> start(AppModel &model, Provider provider) = 0;
    virtual void claudeMessage(AppModel &model, const JSONValue &message) = 0;
    virtual QCoro::Task<JSONValue> claudeRequest(AppModel &model, RPCIncomingRequest request) = 0;
    virtual void codexMessage(AppModel &model, const JSONValue &message) = 0;
    // Starts sending the message and returns at once, with the attempt's
    // end: it finishes once the message's outgoing state and the runtime's
    // error hold the outcome (at once when the message was refused).
    virtual std::shared_ptr<ConnectionStart> dispatchInput(AppModel &model, ConversationRuntime &runtime,
                                                           DispatchRequest request) = 0;
    virtual QCoro::Task<void> refresh(AppModel &model, ConversationRuntime &runtime, bool explicitReload) = 0;
    virtual QCoro::Task<void> interruptCurrentWork(AppModel &model, ConversationRuntime &runtime) = 0;
    // The environment agent processes and terminals get.
    virtual std::map<std::string, std::string> environment(const AppModel &model) const = 0;
};

} // namespace quorl
