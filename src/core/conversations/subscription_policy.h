#pragma once

#include "core/json/json_value.h"

#include <array>
#include <map>
#include <string>
#include <string_view>

namespace quorl {

// Keeps agents on the person's signed-in subscriptions: never API keys,
// other endpoints or cloud back-ends.
struct SubscriptionPolicy {
    // Exact, case-sensitive names of what agent children must not see.
    static const std::array<std::string_view, 12> removedVariables;

    // `environment` without the removed variables; everything else, the
    // search path included, is left as it is.
    static std::map<std::string, std::string> environment(std::map<std::string, std::string> environment);

    // Passes only for an account query result whose account type is
    // "chatgpt"; throws QuorlError otherwise.
    static void requireCodex(const JSONValue &accountResult);
};

// The one-time answer word for a Codex approval request.
struct CodexApprovalDecision {
    // "accept", "decline" or "cancel", from those the request offers (all of
    // them when it offers none); throws QuorlError when the choice has no
    // word among the offered ones.
    static std::string resolve(bool allow, const JSONValue &available);
};

} // namespace quorl
