#include "app/agents/claude_account_state.h"

#include "core/quorl_error.h"

#include <QString>

#include <algorithm>
#include <array>
#include <string_view>

namespace quorl {
namespace {

constexpr std::array<std::string_view, 7> signInPhrases{
    "not signed in", "not logged in", "please run /login", "subscription authentication could not be confirmed",
    "401",           "expired",       "revoked",
};

void appendDetail(std::string &label, const std::optional<std::string> &detail)
{
    if (!detail)
        return;
    if (!label.empty())
        label += " \u00B7 ";
    label += *detail;
}

} // namespace

std::string ClaudeAccountState::label() const
{
    switch (status) {
    case Status::unknown:
        return checking ? "Checking\u2026" : "Not checked";
    case Status::signedIn: {
        std::string label;
        appendDetail(label, email);
        appendDetail(label, plan);
        appendDetail(label, organization);
        return label.empty() ? "Signed in" : label;
    }
    case Status::signedOut:
        return "Not signed in";
    case Status::expired:
        return "Sign in again";
    case Status::failed:
        break;
    }
    return "Could not check: " + failure;
}

ClaudeAccountState ClaudeAccountState::from(const JSONValue &reply)
{
    ClaudeAccountState state;
    state.status = Status::signedIn;
    state.email = reply["email"].string();
    state.plan = reply["plan"].string();
    state.organization = reply["organization"].string();
    return state;
}

bool ClaudeAccountState::asksToSignIn(const std::string &description)
{
    const std::string lowered = QString::fromStdString(description).toLower().toStdString();
    return std::any_of(signInPhrases.begin(), signInPhrases.end(),
                       [&](std::string_view phrase) { return lowered.find(phrase) != std::string::npos; });
}

ClaudeAccountState ClaudeAccountState::failed(const std::string &description, bool cliHasLogin)
{
    ClaudeAccountState state;
    if (asksToSignIn(description)) {
        state.status = cliHasLogin ? Status::expired : Status::signedOut;
        return state;
    }
    state.status = Status::failed;
    state.failure = description;
    return state;
}

ClaudeAccountState ClaudeAccountState::failed(std::exception_ptr error, bool cliHasLogin)
{
    return failed(errorDescription(error), cliHasLogin);
}

} // namespace quorl
