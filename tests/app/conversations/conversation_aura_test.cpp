#include "app/conversations/conversation_runtime.h"
#include "platform/theme/system_colours.h"
#include "support/manual_clock.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using Aura = ConversationAuraState;
using AuraStep = std::function<void(ConversationRuntime &)>;

Approval pending(std::optional<std::string> heldBy = std::nullopt)
{
    Approval approval;
    approval.id = QUuid::createUuid();
    approval.requestID = JSONValue("request");
    approval.title = "Bash";
    approval.heldBy = std::move(heldBy);
    return approval;
}

ClaudeActivity activity(std::string loopState, std::optional<bool> foreground = std::nullopt,
                        std::map<std::string, std::string> pending = {}, std::map<std::string, std::string> tasks = {})
{
    ClaudeActivity made;
    made.loopState = std::move(loopState);
    made.reportedForeground = foreground;
    made.pending = std::move(pending);
    made.tasks = std::move(tasks);
    return made;
}

void withError(ConversationRuntime &runtime) { runtime.setError("The agent stopped."); }
void withOwnApproval(ConversationRuntime &runtime)
{
    Approvals approvals = runtime.approvals();
    approvals.push_back(pending());
    runtime.setApprovals(approvals);
}
void withHeldApproval(ConversationRuntime &runtime)
{
    Approvals approvals = runtime.approvals();
    approvals.push_back(pending("coordinator"));
    runtime.setApprovals(approvals);
}
void withRetry(ConversationRuntime &runtime) { runtime.setCodexRetry("Reconnecting… 2/5"); }
void withTurn(ConversationRuntime &runtime) { runtime.setTurnID("turn-1"); }
void withCommand(ConversationRuntime &runtime) { runtime.setActiveCommands({"command-1"}); }
void withDispatch(ConversationRuntime &runtime) { runtime.setDispatching({"message-1"}); }
void withInterruption(ConversationRuntime &runtime) { runtime.setInterrupted(true); }
void withAttention(ConversationRuntime &runtime) { runtime.setNeedsAttention(true); }
AuraStep withActivity(ClaudeActivity value)
{
    return [value](ConversationRuntime &runtime) { runtime.setClaudeActivity(value); };
}

struct AuraCase {
    std::string name;
    std::vector<AuraStep> setup;
    Aura expected;
};

void PrintTo(const AuraCase &auraCase, std::ostream *out)
{
    *out << auraCase.name;
}

// Each case pairs a rule with one that comes after it, so a rule applied
// out of order shows.
const std::vector<AuraCase> auraCases{
    {"nothing set", {}, Aura::idle},
    {"an error before an approval", {withError, withOwnApproval}, Aura::error},
    {"an error before a running turn", {withTurn, withError}, Aura::error},
    {"the person's approval beside a held one", {withHeldApproval, withOwnApproval}, Aura::needsAnswer},
    {"only a held approval", {withHeldApproval}, Aura::waiting},
    {"a held approval before a running turn", {withHeldApproval, withTurn}, Aura::waiting},
    {"a Codex retry before a running turn", {withRetry, withTurn}, Aura::waiting},
    {"an action required before a running turn", {withTurn, withActivity(activity("requires_action"))},
     Aura::needsAnswer},
    {"a Codex turn without commands", {withTurn}, Aura::working},
    {"a Codex turn with a command", {withTurn, withCommand}, Aura::runningCommands},
    {"a running loop without a turn id", {withActivity(activity("running"))}, Aura::working},
    {"an unknown loop with a started pending item", {withActivity(activity("unknown", std::nullopt, {{"p", "started"}}))},
     Aura::working},
    {"a reported foreground over the loop state", {withActivity(activity("running", false))}, Aura::idle},
    {"background tasks with the foreground reported off",
     {withActivity(activity("idle", false, {}, {{"t", "Watching tests"}}))}, Aura::backgroundTasks},
    {"an action required before background tasks",
     {withActivity(activity("requires_action", false, {}, {{"t", "Watching tests"}}))}, Aura::needsAnswer},
    {"a running turn before background tasks", {withTurn, withActivity(activity("idle", false, {}, {{"t", "x"}}))},
     Aura::working},
    {"background tasks before a dispatch", {withDispatch, withActivity(activity("idle", false, {}, {{"t", "x"}}))},
     Aura::backgroundTasks},
    {"a dispatch before an interruption", {withDispatch, withInterruption}, Aura::waiting},
    {"an accepted pending item before an interruption",
     {withInterruption, withActivity(activity("unknown", std::nullopt, {{"p", "accepted"}}))}, Aura::waiting},
    {"an interruption before attention", {withAttention, withInterruption}, Aura::interrupted},
    {"attention alone", {withAttention}, Aura::needsAttention},
};

class ConversationAuraTest : public ::testing::TestWithParam<AuraCase> {};

TEST_P(ConversationAuraTest, TheFirstRuleThatHoldsGivesTheState)
{
    testing::ManualClock clock;
    ConversationRuntime runtime(Conversation::create(Provider::claude, "/work/p", clock.now()), clock);
    for (const AuraStep &step : GetParam().setup)
        step(runtime);
    EXPECT_EQ(rawValue(runtime.auraState()), rawValue(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Rules, ConversationAuraTest, ::testing::ValuesIn(auraCases),
                         [](const ::testing::TestParamInfo<AuraCase> &info) {
                             std::string name;
                             for (char c : info.param.name)
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name;
                         });

TEST(ConversationAuraStateTest, OnlyTheThreeWorkingStatesGlow)
{
    std::vector<std::string> glowing;
    for (Aura state : allConversationAuraStates())
        if (showsWorkingGlow(state))
            glowing.emplace_back(rawValue(state));
    EXPECT_EQ(glowing, (std::vector<std::string>{"working", "runningCommands", "backgroundTasks"}));
}

TEST(ConversationAuraStateTest, QuietStatesKeepTheSecondaryTintOnTheCanvas)
{
    for (Aura state : {Aura::idle, Aura::waiting, Aura::interrupted}) {
        SCOPED_TRACE(std::string(rawValue(state)));
        EXPECT_EQ(tint(state).light, SystemColours::secondary.light);
        EXPECT_EQ(tint(state).dark, SystemColours::secondary.dark);
        EXPECT_EQ(inputBackground(state).light, QuorlTheme::canvas.light);
        EXPECT_EQ(inputBackground(state).dark, QuorlTheme::canvas.dark);
    }
    EXPECT_EQ(tint(Aura::working).in(ColourScheme::dark), QColor(59, 130, 246));
    EXPECT_EQ(inputBackground(Aura::backgroundTasks).in(ColourScheme::light), QColor(0xe4, 0xf2, 0xf7));
}

TEST(ConversationAuraStateTest, AWaitingReviewShowsUnlessAnErrorOrAnAnswerIsDue)
{
    const std::vector<std::tuple<Aura, bool, Aura>> cases{
        {Aura::working, true, Aura::review},          {Aura::idle, true, Aura::review},
        {Aura::needsAttention, true, Aura::review},   {Aura::error, true, Aura::error},
        {Aura::needsAnswer, true, Aura::needsAnswer}, {Aura::working, false, Aura::working},
    };
    for (const auto &[state, waiting, expected] : cases) {
        SCOPED_TRACE(std::string(rawValue(state)) + (waiting ? " with a review" : ""));
        EXPECT_EQ(withReview(state, waiting), expected);
    }
}

} // namespace
} // namespace quorl
