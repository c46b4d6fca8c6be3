#include "app/agents/claude_account_state.h"
#include "app/agents/claude_refusal.h"
#include "core/quorl_error.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using Status = ClaudeAccountState::Status;

TEST(ClaudeAccountState, LabelsEachState)
{
    ClaudeAccountState state;
    EXPECT_EQ(state.label(), "Not checked");
    state.checking = true;
    EXPECT_EQ(state.label(), "Checking\u2026");
    state = ClaudeAccountState::from(JSONValue::decode(R"({"email": "a@b.c", "organization": "Acme", "plan": 3})"));
    EXPECT_EQ(state.status, Status::signedIn);
    EXPECT_EQ(state.label(), "a@b.c \u00B7 Acme");
    EXPECT_EQ(ClaudeAccountState::from(JSONValue::makeObject()).label(), "Signed in");
    state.checking = true;
    EXPECT_EQ(state.label(), "a@b.c \u00B7 Acme");
}

TEST(ClaudeAccountState, ClassifiesFailedReads)
{
    struct Case {
        std::string description;
        Status withLogin;
        Status withoutLogin;
    };
    const std::vector<Case> cases{
        {"Claude is NOT LOGGED IN here", Status::expired, Status::signedOut},
        {"HTTP 401 from the API", Status::expired, Status::signedOut},
        {"Claude subscription authentication could not be confirmed.", Status::expired, Status::signedOut},
        {"Token revoked", Status::expired, Status::signedOut},
        {"The network is down", Status::failed, Status::failed},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ClaudeAccountState::failed(c.description, true).status, c.withLogin) << c.description;
        EXPECT_EQ(ClaudeAccountState::failed(c.description, false).status, c.withoutLogin) << c.description;
    }
    const auto failed = ClaudeAccountState::failed(std::make_exception_ptr(QuorlError("The network is down")), false);
    EXPECT_EQ(failed.label(), "Could not check: The network is down");
    EXPECT_EQ(ClaudeAccountState::failed("expired", true).label(), "Sign in again");
    EXPECT_EQ(ClaudeAccountState::failed("expired", false).label(), "Not signed in");
}

TEST(ClaudeRefusal, MessageIsTheTrimmedTextOrNamesTheCode)
{
    EXPECT_EQ(ClaudeRefusal::messageFor("billing_error", " \n\t "), "Claude refused the account (billing_error).");
    EXPECT_EQ(ClaudeRefusal::messageFor("billing_error", std::nullopt), "Claude refused the account (billing_error).");
    EXPECT_EQ(ClaudeRefusal::messageFor("account_on_hold", "\n On hold. \n"), "On hold.");
    EXPECT_TRUE(ClaudeRefusal::isAccountCode("verification_required"));
    EXPECT_FALSE(ClaudeRefusal::isAccountCode("rate_limit"));
}

} // namespace
} // namespace quorl
