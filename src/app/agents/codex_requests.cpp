#include "app/agents/codex_requests.h"

#include "conversations/composer/conversation_attachment.h"
#include "core/quorl_error.h"

namespace quorl {
namespace {

constexpr const char *modelProvider = "openai";
constexpr int pageSize = 100;

bool isImage(const ConversationAttachment &attachment)
{
    return attachment.mediaType.starts_with("image/");
}

JSONValue threadParams(const std::string &cwd, const ConversationPermissions::CodexPolicy &policy)
{
    return JSONValue::makeObject({{"cwd", cwd},
                                  {"modelProvider", modelProvider},
                                  {"approvalPolicy", policy.approvalPolicy},
                                  {"sandbox", policy.sandbox}});
}

void setUnlessEmpty(JSONValue &params, const char *key, const std::string &value)
{
    if (!value.empty())
        params.set(key, value);
}

std::optional<std::string> replyThread(const JSONValue &reply)
{
    return reply["thread"]["id"].string();
}

JSONValue errorAnswer(const JSONValue &requestID, int code, const std::string &message)
{
    return JSONValue::makeObject(
        {{"id", requestID}, {"error", JSONValue::makeObject({{"code", code}, {"message", message}})}});
}

} // namespace

AgentRequest CodexRequests::initialize()
{
    return {"initialize",
            JSONValue::makeObject({
                {"clientInfo",
                 JSONValue::makeObject({{"name", "quorl_native_poc"}, {"title", "Quorl"}, {"version", "0.1.0"}})},
                {"capabilities", JSONValue::makeObject({{"experimentalApi", false}})},
            })};
}

JSONValue CodexRequests::initializedNotification()
{
    return JSONValue::makeObject({{"method", "initialized"}});
}

AgentRequest CodexRequests::accountRead()
{
    return {"account/read", JSONValue::makeObject()};
}

AgentRequest CodexRequests::modelList()
{
    return {"model/list", JSONValue::makeObject({{"limit", pageSize}})};
}

JSONValue CodexRequests::turnInput(const std::string &text, const std::vector<ConversationAttachment> &attachments)
{
    std::string joined = text;
    for (const ConversationAttachment &attachment : attachments) {
        if (isImage(attachment) || !attachment.path)
            continue;
        const std::string part = "Attached file: " + attachment.path->string();
        joined += joined.empty() ? part : "\n\n" + part;
    }
    JSONValue input = JSONValue::makeArray();
    if (!joined.empty())
        input.append(JSONValue::makeObject({{"type", "text"}, {"text", joined}}));
    for (const ConversationAttachment &attachment : attachments)
        if (isImage(attachment) && attachment.path)
            input.append(JSONValue::makeObject({{"type", "localImage"}, {"path", attachment.path->string()}}));
    return input;
}

AgentRequest CodexRequests::openThread(const std::optional<std::string> &threadID, const std::string &cwd,
                                       const ConversationPermissions::CodexPolicy &policy, const std::string &model)
{
    JSONValue params = threadParams(cwd, policy);
    setUnlessEmpty(params, "model", model);
    if (!threadID)
        return {"thread/start", std::move(params)};
    params.set("threadId", *threadID);
    return {"thread/resume", std::move(params)};
}

std::string CodexRequests::threadIdentity(const JSONValue &reply)
{
    if (auto thread = replyThread(reply))
        return *thread;
    throw QuorlError("Codex did not return a thread identity.");
}

AgentRequest CodexRequests::turnStart(const std::string &threadID, const std::string &messageID, const JSONValue &input,
                                      const ConversationPermissions::CodexPolicy &policy, const std::string &model,
                                      const std::string &effort)
{
    JSONValue params = JSONValue::makeObject({{"threadId", threadID},
                                              {"clientUserMessageId", messageID},
                                              {"input", input},
                                              {"approvalPolicy", policy.approvalPolicy},
                                              {"sandboxPolicy", policy.sandboxPolicy}});
    setUnlessEmpty(params, "model", model);
    setUnlessEmpty(params, "effort", effort);
    return {"turn/start", std::move(params)};
}

AgentRequest CodexRequests::turnSteer(const std::string &threadID, const std::string &expectedTurnID,
                                      const std::string &messageID, const JSONValue &input)
{
    return {"turn/steer", JSONValue::makeObject({{"threadId", threadID},
                                                 {"expectedTurnId", expectedTurnID},
                                                 {"clientUserMessageId", messageID},
                                                 {"input", input}})};
}

AgentRequest CodexRequests::turnInterrupt(const std::string &threadID, const std::string &turnID)
{
    return {"turn/interrupt", JSONValue::makeObject({{"threadId", threadID}, {"turnId", turnID}})};
}

AgentRequest CodexRequests::threadUnsubscribe(const std::string &threadID)
{
    return {"thread/unsubscribe", JSONValue::makeObject({{"threadId", threadID}})};
}

AgentRequest CodexRequests::threadRead(const std::string &threadID, bool includeTurns)
{
    return {"thread/read", JSONValue::makeObject({{"threadId", threadID}, {"includeTurns", includeTurns}})};
}

AgentRequest CodexRequests::turnsList(const std::string &threadID, const std::optional<std::string> &cursor)
{
    JSONValue params = JSONValue::makeObject(
        {{"threadId", threadID}, {"limit", pageSize}, {"sortDirection", "asc"}, {"itemsView", "full"}});
    if (cursor)
        params.set("cursor", *cursor);
    return {"thread/turns/list", std::move(params)};
}

AgentRequest CodexRequests::threadFork(const std::string &threadID, const std::string &cwd,
                                       const ConversationPermissions::CodexPolicy &policy,
                                       const std::optional<std::string> &lastTurnID)
{
    JSONValue params = threadParams(cwd, policy);
    params.set("threadId", threadID);
    if (lastTurnID)
        params.set("lastTurnId", *lastTurnID);
    return {"thread/fork", std::move(params)};
}

AgentRequest CodexRequests::resumeForRevert(const std::string &threadID, const std::string &cwd,
                                            const ConversationPermissions::CodexPolicy &policy,
                                            const std::string &model)
{
    JSONValue params = threadParams(cwd, policy);
    params.set("threadId", threadID);
    params.set("excludeTurns", true);
    setUnlessEmpty(params, "model", model);
    return {"thread/resume", std::move(params)};
}

AgentRequest CodexRequests::threadRevert(const std::string &threadID, const std::string &beforeTurnID)
{
    return {"thread/revert", JSONValue::makeObject({{"threadId", threadID}, {"beforeTurnId", beforeTurnID}})};
}

std::string CodexRequests::forkedThread(const JSONValue &reply, const std::string &oldThread)
{
    const auto thread = replyThread(reply);
    if (!thread || thread->empty() || *thread == oldThread)
        throw QuorlError(unconfirmedForkSentence);
    return *thread;
}

void CodexRequests::confirmResumed(const JSONValue &reply, const std::string &threadID)
{
    if (replyThread(reply) != threadID)
        throw QuorlError("Codex did not resume the selected conversation. No rollback was requested.");
}

void CodexRequests::confirmReverted(const JSONValue &reply, const std::string &threadID)
{
    if (replyThread(reply) != threadID)
        throw QuorlError("Codex did not confirm the conversation identity.");
}

JSONValue CodexRequests::refusal(const JSONValue &requestID)
{
    return errorAnswer(requestID, -32601, "This prototype does not support this request.");
}

JSONValue CodexRequests::invalidParams(const JSONValue &requestID, const std::string &message)
{
    return errorAnswer(requestID, -32602, message);
}

} // namespace quorl
