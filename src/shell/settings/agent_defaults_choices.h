#pragma once

#include "app/agents/claude_defaults.h"
#include "app/agents/model_choice.h"
#include "core/conversations/conversation_role.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

// What the Agents settings offer for one role's model, effort and
// permission mode, from the models Claude reports and the Claude CLI's own
// defaults, which say what "Default" means.
struct AgentChoiceSources {
    std::vector<ModelChoice> models;
    std::map<std::string, std::vector<std::string>> efforts;
    std::map<std::string, std::string> resolved;
    std::optional<std::string> modelsIssue;
    ClaudeDefaults cli;
};

// One picker entry: its title and the value it stores.
struct AgentChoice {
    std::string title;
    std::string value;
    bool operator==(const AgentChoice &) const = default;
};

namespace AgentDefaultsChoices {

// The roles with a row, in order; the release agent has none.
const std::vector<ConversationRole> &roles();
// The permission modes, stored value and title; Full access only where
// the Claude program takes it.
const std::vector<AgentChoice> &permissions(bool fullAccess);

std::optional<std::string> modelListNote(const AgentChoiceSources &sources);
std::string defaultModelLabel(const AgentChoiceSources &sources);
std::string defaultEffortLabel(const AgentChoiceSources &sources, const std::string &storedModel);
std::vector<std::string> efforts(const AgentChoiceSources &sources, const std::string &storedModel);
// The first letter of each word upper case, the rest lower case.
std::string capitalised(const std::string &word);

// The picker entries; a stored value that is not offered comes last.
std::vector<AgentChoice> modelEntries(const AgentChoiceSources &sources, const std::string &storedModel);
std::vector<AgentChoice> effortEntries(const AgentChoiceSources &sources, const std::string &storedModel,
                                       const std::string &storedEffort);

} // namespace AgentDefaultsChoices

} // namespace quorl
