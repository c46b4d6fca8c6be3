#include "app/agents/claude_bridge_requests.h"

#include "app/agents/approval.h"
#include "app/agents/permission_grant.h"
#include "core/conversations/conversation.h"
#include "core/json/state_json.h"
#include "core/quorl_error.h"

namespace quorl {
namespace {

std::optional<std::string> newSession(const JSONValue &reply, const std::string &oldSession)
{
    const auto session = reply["sessionId"].string();
    if (!session || session->empty() || *session == oldSession)
        return std::nullopt;
    return session;
}

} // namespace

AgentRequest ClaudeBridgeRequests::initialize()
{
    return {"initialize", JSONValue::makeObject({{"protocolVersion", protocolVersion}})};
}

std::optional<std::string> ClaudeBridgeRequests::claudeBinary(const JSONValue &initializeReply)
{
    if (initializeReply["protocolVersion"].number() != static_cast<double>(protocolVersion))
        throw QuorlError("Claude bridge protocol mismatch.");
    return initializeReply["claudePath"].string();
}

AgentRequest ClaudeBridgeRequests::turnStart(const Conversation &record, const Turn &turn)
{
    JSONValue params = JSONValue::makeObject({
        {"conversationId", uppercaseUUID(record.id)},
        {"messageId", turn.messageID},
        {"cwd", record.project},
        {"text", turn.text},
        {"permissionMode", turn.permissionMode},
        {"effort", turn.effort},
    });
    if (record.sessionID)
        params.set("sessionId", *record.sessionID);
    if (record.role != ConversationRole::adhoc)
        params.set("role", std::string(rawValue(record.role)));
    if (record.subject)
        params.set("subject", encodeAgentToolSubject(*record.subject));
    if (turn.instructions)
        params.set("instructions", *turn.instructions);
    if (!turn.model.empty())
        params.set("model", turn.model);
    if (turn.projectRoot)
        params.set("projectRoot", *turn.projectRoot);
    if (!turn.attachmentBlocks.empty()) {
        JSONValue content = JSONValue::makeArray();
        if (!turn.text.empty())
            content.append(JSONValue::makeObject({{"type", "text"}, {"text", turn.text}}));
        for (const JSONValue &block : turn.attachmentBlocks)
            content.append(block);
        params.set("content", std::move(content));
    }
    if (turn.configDir)
        params.set("configDir", *turn.configDir);
    if (const JSONValue::Object *servers = turn.mcpServers.objectMembers(); servers && !servers->empty())
        params.set("mcpServers", turn.mcpServers);
    return {"turn/start", std::move(params)};
}

AgentRequest ClaudeBridgeRequests::turnInterrupt(const QUuid &conversation)
{
    return {"turn/interrupt", JSONValue::makeObject({{"conversationId", uppercaseUUID(conversation)}})};
}

AgentRequest ClaudeBridgeRequests::sessionClose(const QUuid &conversation)
{
    return {"session/close", JSONValue::makeObject({{"conversationId", uppercaseUUID(conversation)}})};
}

AgentRequest ClaudeBridgeRequests::approvalRespond(const Approval &approval, bool allow,
                                                   const std::map<std::string, std::string> &answers,
                                                   const std::optional<PermissionGrant> &grant)
{
    JSONValue answerTexts = JSONValue::makeObject();
    for (const auto &[question, answer] : answers)
        answerTexts.set(question, answer);
    JSONValue params = JSONValue::makeObject(
        {{"id", approval.requestID}, {"allow", allow}, {"answers", std::move(answerTexts)}});
    if (allow && grant)
        params.set("updatedPermissions", grant->updates(approval.title, approval.suggestions));
    return {"approval/respond", std::move(params)};
}

AgentRequest ClaudeBridgeRequests::sessionRead(const std::string &sessionID, const std::string &cwd)
{
    return {"session/read", JSONValue::makeObject({{"sessionId", sessionID}, {"cwd", cwd}})};
}

AgentRequest ClaudeBridgeRequests::sessionContext(const QUuid &conversation, const std::string &sessionID,
                                                  const std::string &cwd, const std::string &model)
{
    return {"session/context", JSONValue::makeObject({{"conversationId", uppercaseUUID(conversation)},
                                                      {"sessionId", sessionID},
                                                      {"cwd", cwd},
                                                      {"model", model}})};
}

AgentRequest ClaudeBridgeRequests::accountRead(const std::string &cwd, const std::optional<std::string> &configDir)
{
    JSONValue params = JSONValue::makeObject({{"cwd", cwd}});
    if (configDir)
        params.set("configDir", *configDir);
    return {"account/read", std::move(params)};
}

AgentRequest ClaudeBridgeRequests::accountLogout()
{
    return {"account/logout", JSONValue::makeObject()};
}

std::string ClaudeBridgeRequests::forkTitle(const std::string &title)
{
    return title + " (fork)";
}

AgentRequest ClaudeBridgeRequests::sessionFork(const QUuid &conversation, const std::string &sessionID,
                                               const std::string &cwd, const std::string &title,
                                               const std::optional<std::string> &upToMessageID)
{
    JSONValue params = JSONValue::makeObject(
        {{"conversationId", uppercaseUUID(conversation)}, {"sessionId", sessionID}, {"cwd", cwd}, {"title", title}});
    if (upToMessageID)
        params.set("upToMessageId", *upToMessageID);
    return {"session/fork", std::move(params)};
}

AgentRequest ClaudeBridgeRequests::sessionRollback(const QUuid &conversation, const std::string &sessionID,
                                                   const std::string &cwd, const std::string &upToMessageID,
                                                   const std::string &title)
{
    return {"session/rollback", JSONValue::makeObject({{"conversationId", uppercaseUUID(conversation)},
                                                       {"sessionId", sessionID},
                                                       {"cwd", cwd},
                                                       {"upToMessageId", upToMessageID},
                                                       {"title", title}})};
}

std::string ClaudeBridgeRequests::forkedSession(const JSONValue &reply, const std::string &oldSession)
{
    if (auto session = newSession(reply, oldSession))
        return *session;
    throw QuorlError(unconfirmedForkSentence);
}

std::string ClaudeBridgeRequests::rolledBackSession(const JSONValue &reply, const std::string &oldSession)
{
    if (auto session = newSession(reply, oldSession))
        return *session;
    throw QuorlError("The provider did not confirm a replacement session. No automatic retry was made.");
}

} // namespace quorl
