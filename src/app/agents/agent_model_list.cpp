#include "app/agents/agent_model_list.h"

#include "app/conversations/conversation_runtime.h"

#include <functional>

namespace quorl {
namespace {

using EffortReader = std::function<std::vector<std::string>(const JSONValue &model)>;

AgentModelList modelList(const JSONValue &list, const char *idKey, const EffortReader &efforts)
{
    AgentModelList result;
    for (const JSONValue &model : list.array()) {
        const auto id = model[idKey].string();
        if (!id)
            continue;
        result.models.push_back({*id, model["displayName"].string().value_or(*id)});
        result.modelEfforts[*id] = efforts(model);
    }
    return result;
}

} // namespace

AgentModelList AgentModelList::fromClaudeAccount(const JSONValue &reply)
{
    return modelList(reply["models"], "value",
                     [](const JSONValue &model) { return stringElements(model["supportedEffortLevels"]); });
}

AgentModelList AgentModelList::fromCodexModels(const JSONValue &reply)
{
    return modelList(reply["data"], "id", [](const JSONValue &model) {
        std::vector<std::string> levels;
        for (const JSONValue &level : model["supportedReasoningEfforts"].array())
            if (const auto text = level["reasoningEffort"].string())
                levels.push_back(*text);
        return levels;
    });
}

std::vector<JSONValue> claudeCommands(const JSONValue &accountReply)
{
    return accountReply["commands"].array();
}

} // namespace quorl
