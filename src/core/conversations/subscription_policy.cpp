#include "core/conversations/subscription_policy.h"

#include "core/quorl_error.h"

#include <algorithm>
#include <vector>

namespace quorl {

const std::array<std::string_view, 12> SubscriptionPolicy::removedVariables{
    "OPENAI_API_KEY",          "CODEX_API_KEY",           "ANTHROPIC_API_KEY",       "ANTHROPIC_AUTH_TOKEN",
    "ANTHROPIC_BASE_URL",      "OPENAI_BASE_URL",         "CLAUDE_CODE_USE_BEDROCK", "CLAUDE_CODE_USE_VERTEX",
    "CLAUDE_CODE_USE_FOUNDRY", "ELECTRON_RUN_AS_NODE",    "QUORL_CONVERSATION_ID",   "QUORL_TERMINAL_CWD",
};

std::map<std::string, std::string> SubscriptionPolicy::environment(std::map<std::string, std::string> environment)
{
    for (std::string_view name : removedVariables)
        environment.erase(std::string(name));
    return environment;
}

void SubscriptionPolicy::requireCodex(const JSONValue &accountResult)
{
    if (accountResult["account"]["type"].string() == "chatgpt")
        return;
    throw QuorlError(
        "Sign in to Codex with ChatGPT. Quorl Native only uses subscriptions and will not switch to API billing.");
}

std::string CodexApprovalDecision::resolve(bool allow, const JSONValue &available)
{
    std::vector<std::string> offered;
    for (const JSONValue &element : available.array()) {
        if (auto word = element.string())
            offered.push_back(std::move(*word));
    }
    if (offered.empty())
        return allow ? "accept" : "decline";
    const auto isOffered = [&](std::string_view word) {
        return std::find(offered.begin(), offered.end(), word) != offered.end();
    };
    if (allow && isOffered("accept"))
        return "accept";
    if (!allow && isOffered("decline"))
        return "decline";
    if (!allow && isOffered("cancel"))
        return "cancel";
    throw QuorlError("This provider approval does not offer a supported one-time decision.");
}

} // namespace quorl
