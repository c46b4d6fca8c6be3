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
    return "Claude account " + email.value_or(slotID) + ": " + error;
}

} // namespace quorl
