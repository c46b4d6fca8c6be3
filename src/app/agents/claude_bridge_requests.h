#pragma once

#include "app/agents/agent_request.h"
#include "core/json/json_value.h"

#include <QUuid>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

struct Approval;
struct Conversation;
struct PermissionGrant;

// The requests the application sends the Claude bridge, with exactly the
// members the bridge relies on, and the checks of the replies it believes.
struct ClaudeBridgeRequests {
    static constexpr int protocolVersion = 2;

    static AgentRequest initialize();
    // The Claude command-line path the bridge reports, if any; throws
    // QuorlError unless the reply carries protocol version 2 as a number.
    static std::optional<std::string> claudeBinary(const JSONValue &initializeReply);

    // What a turn carries besides the conversation's record.
    struct Turn {
        std::string messageID;
        std::string text;
        std::string permissionMode;
        // Left out when empty.
        std::string model;
        // Sent also when empty.
        std::string effort;
        std::optional<std::string> instructions;
        // The sending session's project folder.
        std::optional<std::string> projectRoot;
        // The attachments' Claude content blocks, in order.
        std::vector<JSONValue> attachmentBlocks;
        // The account slot's own configuration folder.
        std::optional<std::string> configDir;
        // An object; left out when it has no member.
        JSONValue mcpServers;
    };
    // The record gives the conversation id, the working folder, the session
    // to resume, the role (left out for ad hoc conversations) and the
    // subject.
    static AgentRequest turnStart(const Conversation &record, const Turn &turn);
    static AgentRequest turnInterrupt(const QUuid &conversation);
    // Ends the conversation's query in the bridge, and the agent program
    // that ran it.
    static AgentRequest sessionClose(const QUuid &conversation);
    // "updatedPermissions" goes only with an allowed answer that picks a
    // grant, built for the approval's tool and suggestions.
    static AgentRequest approvalRespond(const Approval &approval, bool allow,
                                        const std::map<std::string, std::string> &answers,
                                        const std::optional<PermissionGrant> &grant);
    static AgentRequest sessionRead(const std::string &sessionID, const std::string &cwd);
    static AgentRequest sessionContext(const QUuid &conversation, const std::string &sessionID,
                                       const std::string &cwd, const std::string &model);
    static AgentRequest accountRead(const std::string &cwd, const std::optional<std::string> &configDir);
    static AgentRequest accountLogout();

    // The title of a fork, which the new conversation takes too.
    static std::string forkTitle(const std::string &title);
    // `title` is sent as given; a fork sends forkTitle() of the original.
    static AgentRequest sessionFork(const QUuid &conversation, const std::string &sessionID, const std::string &cwd,
                                    const std::string &title, const std::optional<std::string> &upToMessageID);
    static AgentRequest sessionRollback(const QUuid &conversation, const std::string &sessionID,
                                        const std::string &cwd, const std::string &upToMessageID,
                                        const std::string &title);
    // The new session of a fork or roll-back: a non-empty id other than the
    // old one. Throws QuorlError otherwise, and nothing may change then.
    static std::string forkedSession(const JSONValue &reply, const std::string &oldSession);
    static std::string rolledBackSession(const JSONValue &reply, const std::string &oldSession);
};

} // namespace quorl
