#pragma once

#include "app/agents/model_choice.h"
#include "core/json/json_value.h"

#include <map>
#include <string>
#include <vector>

namespace quorl {

// The models a back-end offers a conversation and the reasoning efforts of
// each. A reply of an unexpected shape reads as empty and elements of the
// wrong kind are skipped: an odd list is never a failure.
struct AgentModelList {
    // In reply order, duplicates included.
    std::vector<ModelChoice> models;
    // Every listed model is a key, also one that offers no effort; a later
    // element with the same id replaces an earlier one.
    std::map<std::string, std::vector<std::string>> modelEfforts;

    bool operator==(const AgentModelList &) const = default;

    // From the "models" of a Claude "account/read" reply: "value",
    // "displayName" and the texts of "supportedEffortLevels".
    static AgentModelList fromClaudeAccount(const JSONValue &reply);
    // From the "data" of a Codex "model/list" reply: "id", "displayName" and
    // the "reasoningEffort" texts of "supportedReasoningEfforts".
    static AgentModelList fromCodexModels(const JSONValue &reply);
};

// The slash commands of a Claude "account/read" reply; empty when it lists
// none.
std::vector<JSONValue> claudeCommands(const JSONValue &accountReply);

} // namespace quorl
