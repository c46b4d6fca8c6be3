#include "core/conversations/conversation_role.h"

#include "core/json/decoding_error.h"

#include <algorithm>
#include <map>

namespace quorl {
namespace {

const std::map<std::string, ConversationRole, std::less<>> &renamed()
{
    static const std::map<std::string, ConversationRole, std::less<>> table{
        {"spike", ConversationRole::planner},
        {"triage", ConversationRole::planner},
        {"planner_coordinator", ConversationRole::coordinator},
        {"reviewer", ConversationRole::patternChecker},
    };
    return table;
}

} // namespace

std::string_view rawValue(ConversationRole role)
{
    switch (role) {
    case ConversationRole::projectManager:
        return "project_manager";
    case ConversationRole::planner:
        return "planner";
    case ConversationRole::coordinator:
        return "coordinator";
    case ConversationRole::developer:
        return "developer";
    case ConversationRole::patternChecker:
        return "pattern_checker";
    case ConversationRole::retro:
        return "retro";
    case ConversationRole::releaseAgent:
        return "release_agent";
    case ConversationRole::adhoc:
        return "adhoc";
    }
    return {};
}

std::optional<ConversationRole> conversationRoleFromRawValue(std::string_view text)
{
    for (ConversationRole role : allConversationRoles()) {
        if (rawValue(role) == text)
            return role;
    }
    return std::nullopt;
}

std::string_view title(ConversationRole role)
{
    switch (role) {
    case ConversationRole::projectManager:
        return "Project manager";
    case ConversationRole::planner:
        return "Planner";
    case ConversationRole::coordinator:
        return "Coordinator";
    case ConversationRole::developer:
        return "Developer";
    case ConversationRole::patternChecker:
        return "Pattern checker";
    case ConversationRole::retro:
        return "Retro";
    case ConversationRole::releaseAgent:
        return "Release agent";
    case ConversationRole::adhoc:
        return "Conversation";
    }
    return {};
}

std::optional<std::string> skill(ConversationRole role)
{
    if (role == ConversationRole::adhoc)
        return std::nullopt;
    std::string name = "quorl-" + std::string(rawValue(role));
    std::replace(name.begin(), name.end(), '_', '-');
    return name;
}

const std::array<ConversationRole, 8> &allConversationRoles()
{
    static constexpr std::array<ConversationRole, 8> cases{
        ConversationRole::projectManager, ConversationRole::planner, ConversationRole::coordinator,
        ConversationRole::developer,      ConversationRole::patternChecker, ConversationRole::retro,
        ConversationRole::releaseAgent,   ConversationRole::adhoc,
    };
    return cases;
}

JSONValue encodeConversationRole(ConversationRole role)
{
    return JSONValue(rawValue(role));
}

ConversationRole decodeConversationRole(const JSONValue &value, const std::string &codingPath)
{
    const std::string text = decodeString(value, codingPath);
    if (auto role = conversationRoleFromRawValue(text))
        return *role;
    const auto &legacy = renamed();
    if (auto found = legacy.find(text); found != legacy.end())
        return found->second;
    throw DecodingError(DecodingError::Kind::dataCorrupted, codingPath,
                        "\u2018" + text + "\u2019 is not a conversation role.");
}

} // namespace quorl
