#pragma once

#include "conversations/composer/conversation_attachment.h"
#include "conversations/composer/outgoing_message.h"
#include "core/conversations/provider.h"
#include "core/json/json_value.h"
#include "core/rpc/rpc_incoming_request.h"

#include <QCoro/QCoroTask>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quorl {

class AppModel;
class ConnectionStart;
class ConversationRuntime;

// The person's own message: the only kind that may take the draft it was
// sent from, or give its text back there when its sending fails.
struct PersonMessage {
    bool restoreDraftOnFailure = false;
    bool clearDraft = false;
};

// A message Quorl writes itself (a role's opening, a document's brief, a
// resume, a compaction, a request a button words, the lifecycle's
// messages): shown under its sender and never near the person's draft.
struct QuorlMessage {
    std::string sender = OutgoingMessage::programSender;
};

// A message to send into a conversation's agent. Who it is from is part of
// it from the start: there is no message without an author, so a sender
// cannot forget to say whether the words are the person's.
struct DispatchRequest {
    DispatchRequest(std::string text, PersonMessage author) : text(std::move(text)), author(author) {}
    DispatchRequest(std::string text, QuorlMessage author) : text(std::move(text)), author(std::move(author)) {}

    std::string text;
    std::vector<ConversationAttachment> attachments;
    std::string permissionMode;
    std::string id;
    std::variant<PersonMessage, QuorlMessage> author;

    bool restoreDraftOnFailure() const
    {
        const auto *person = std::get_if<PersonMessage>(&author);
        return person && person->restoreDraftOnFailure;
    }
    bool clearDraft() const
    {
        const auto *person = std::get_if<PersonMessage>(&author);
        return person && person->clearDraft;
    }
    // Quorl's own messages' sender; none for the person's.
    std::optional<std::string> sender() const
    {
        const auto *quorl = std::get_if<QuorlMessage>(&author);
        return quorl ? std::optional<std::string>(quorl->sender) : std::nullopt;
    }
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
