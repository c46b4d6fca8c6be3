#pragma once

#include "app/agents/claude_account_state.h"
#include "core/json/json_value.h"

#include <optional>
#include <string>

namespace quorl {

struct ClaudeSignIn;

// What a conversation's account and model refresh stores besides the model
// lists, and the words it shows.
struct AccountRefresh {
    // The connection labels a refresh leaves.
    static constexpr const char *connected = "Subscription connected";
    static constexpr const char *needsAttention = "Needs attention";

    // The new account state of a slot other than the primary one after a
    // successful Claude "account/read": only a reply that reports an active
    // subscription changes it; none leaves the slot's state as it was.
    static std::optional<ClaudeAccountState> slotAccount(const JSONValue &reply);
    // Whether the command line still holds a login for a slot whose read
    // failed.
    static bool cliHasLogin(const ClaudeSignIn &signIn);
    // The conversation's error after a failed Claude refresh: the account
    // is named by its sign-in e-mail address, or by its slot id.
    static std::string claudeFailure(const std::optional<std::string> &email, const std::string &slotID,
                                     const std::string &error);
    // How a refused account is named when its sign-in has no e-mail address
    // and it is the CLI's own.
    static constexpr const char *cliAccount = "the Claude CLI's account";
    // An account's failure as one sentence: "Claude account <label>: " and
    // the error, or "The Claude CLI's account: " and the error for the
    // CLI's own, which would otherwise read "Claude account the Claude
    // CLI's account".
    static std::string accountFailure(const std::string &label, const std::string &error);
};

} // namespace quorl
