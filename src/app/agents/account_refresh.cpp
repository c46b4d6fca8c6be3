#include "app/agents/account_refresh.h"

#include "app/agents/claude_sign_in.h"

namespace quorl {

std::optional<ClaudeAccountState> AccountRefresh::slotAccount(const JSONValue &reply)
{
    if (!reply["subscription"].boolean())
        return std::nullopt;
    return ClaudeAccountState::from(reply);
}

bool AccountRefresh::cliHasLogin(const ClaudeSignIn &signIn)
{
    return signIn.label != ClaudeSignIn::notSignedInLabel;
}

std::string AccountRefresh::claudeFailure(const std::optional<std::string> &email, const std::string &slotID,
                                          const std::string &error)
{
    return accountFailure(email.value_or(slotID), error);
}

std::string AccountRefresh::accountFailure(const std::string &label, const std::string &error)
{
    if (label == cliAccount)
        return "The Claude CLI's account: " + error;
    return "Claude account " + label + ": " + error;
}

} // namespace quorl
