#pragma once

#include "app/agents/agent_request.h"
#include "conversations/conversation_permissions.h"
#include "core/json/json_value.h"

#include <optional>
#include <string>
#include <vector>

namespace quorl {

struct ConversationAttachment;

// The requests and answers the application sends the Codex app-server,
// with exactly the members Codex is given, and the checks of the replies
// it believes.
struct CodexRequests {
    static AgentRequest initialize();
    // Written after the "initialize" reply: no params and no id.
    static JSONValue initializedNotification();
    static AgentRequest accountRead();
    static AgentRequest modelList();

    // The input items of a message: its text followed by an "Attached
    // file: " line for each stored non-image attachment, then each stored
    // image as a local image. Attachments without a stored copy are left
    // out.
    static JSONValue turnInput(const std::string &text, const std::vector<ConversationAttachment> &attachments);
    // "thread/resume" of the thread when there is one, else "thread/start";
    // the model is left out when empty.
    static AgentRequest openThread(const std::optional<std::string> &threadID, const std::string &cwd,
                                   const ConversationPermissions::CodexPolicy &policy, const std::string &model);
    // The thread id of a "thread/start" or "thread/resume" reply; throws
    // QuorlError without one.
    static std::string threadIdentity(const JSONValue &reply);
    // Model and effort are left out when empty.
    static AgentRequest turnStart(const std::string &threadID, const std::string &messageID, const JSONValue &input,
                                  const ConversationPermissions::CodexPolicy &policy, const std::string &model,
                                  const std::string &effort);
    static AgentRequest turnSteer(const std::string &threadID, const std::string &expectedTurnID,
                                  const std::string &messageID, const JSONValue &input);
    static AgentRequest turnInterrupt(const std::string &threadID, const std::string &turnID);
    // Lets go of the thread: Codex unloads a thread nobody follows, with
    // what it held for it.
    static AgentRequest threadUnsubscribe(const std::string &threadID);

    static AgentRequest threadRead(const std::string &threadID, bool includeTurns);
    // One page of full turns, oldest first; the first page has no cursor.
    static AgentRequest turnsList(const std::string &threadID, const std::optional<std::string> &cursor);

    static AgentRequest threadFork(const std::string &threadID, const std::string &cwd,
                                   const ConversationPermissions::CodexPolicy &policy,
                                   const std::optional<std::string> &lastTurnID);
    // Loads a thread that is not loaded before a revert, without its turns.
    static AgentRequest resumeForRevert(const std::string &threadID, const std::string &cwd,
                                        const ConversationPermissions::CodexPolicy &policy, const std::string &model);
    static AgentRequest threadRevert(const std::string &threadID, const std::string &beforeTurnID);
    // The reply checks of the history rewrites; each throws QuorlError when
    // the reply does not confirm, and nothing may change then.
    static std::string forkedThread(const JSONValue &reply, const std::string &oldThread);
    static void confirmResumed(const JSONValue &reply, const std::string &threadID);
    static void confirmReverted(const JSONValue &reply, const std::string &threadID);

    // The answer to a server request the application does not handle.
    static JSONValue refusal(const JSONValue &requestID);
    // The answer to a question request that does not parse.
    static JSONValue invalidParams(const JSONValue &requestID, const std::string &message);
};

} // namespace quorl
