#include "conversations/usage/claude_activity.h"
#include "conversations/composer/outgoing_message.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using State = OutgoingMessage::State;

TEST(OutgoingMessage, LabelsEachDeliveryState)
{
    const std::vector<std::pair<State, std::string>> cases{
        {State::sending, "You \u00B7 Sending"},         {State::accepted, "You \u00B7 Awaiting agent"},
        {State::consumed, "You"},                       {State::completed, "You"},
        {State::cancelled, "You \u00B7 Cancelled"},     {State::rejected, "You \u00B7 Not sent"},
        {State::unknown, "You \u00B7 Delivery unconfirmed"},
    };
    for (const auto &[state, label] : cases) {
        EXPECT_EQ((OutgoingMessage{"m", "hi", state, std::nullopt}.label()), label);
        EXPECT_EQ(outgoingStateFromRawValue(rawValue(state)), state);
    }
    EXPECT_EQ((OutgoingMessage{"m", "hi", State::rejected, "Coordinator"}.label()), "Coordinator \u00B7 Not sent");
}

TEST(OutgoingMessage, OnlyFailedOrUnconfirmedMessagesAreRecoverable)
{
    for (State state : {State::sending, State::accepted, State::consumed, State::completed, State::cancelled})
        EXPECT_FALSE((OutgoingMessage{"m", "", state, std::nullopt}.recoverable()));
    for (State state : {State::rejected, State::unknown}) {
        const OutgoingMessage person{"m", "Fix the build", state, std::nullopt};
        EXPECT_TRUE(person.recoverable());
        ASSERT_TRUE(person.restorable());
        EXPECT_EQ(person.restorable()->text(), "Fix the build");
        EXPECT_EQ(person.restorable()->messageID(), "m");
        // What Quorl wrote for the agent is never the person's draft, under
        // whichever of its senders it went: its own name, a compaction's.
        for (const char *sender : {OutgoingMessage::programSender, "Quorl \u00B7 Compacting at the limit, 520k of 500k"}) {
            const OutgoingMessage quorl{"m", "Compact the conversation.", state, std::string(sender)};
            EXPECT_FALSE(quorl.recoverable()) << sender;
            EXPECT_FALSE(quorl.restorable()) << sender;
        }
    }
    EXPECT_EQ((OutgoingMessage{"m", "", State::unknown, OutgoingMessage::programSender}.label()),
              "Quorl \u00B7 Delivery unconfirmed");
}

TEST(ClaudeActivity, TellsWhetherTheAgentWorks)
{
    struct Case {
        const char *name;
        ClaudeActivity activity;
        bool working;
        bool foreground;
    };
    auto with = [](std::string loop, std::optional<bool> reported, std::map<std::string, std::string> pending = {},
                   std::map<std::string, std::string> tasks = {}) {
        ClaudeActivity activity;
        activity.loopState = std::move(loop);
        activity.reportedForeground = reported;
        activity.pending = std::move(pending);
        activity.tasks = std::move(tasks);
        return activity;
    };
    const std::vector<Case> cases{
        {"idle default", ClaudeActivity{}, false, false},
        {"running without flag", with("running", std::nullopt), true, true},
        {"running but reported background", with("running", false), false, false},
        {"reported foreground", with("idle", true), true, true},
        {"unknown with started item", with("unknown", std::nullopt, {{"a", "started"}}), true, true},
        {"idle with pending item", with("idle", std::nullopt, {{"a", "queued"}}), true, false},
        {"requires action", with("requires_action", std::nullopt), true, false},
        {"background task", with("idle", std::nullopt, {}, {{"t", "build"}}), true, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.activity.working(), c.working) << c.name;
        EXPECT_EQ(c.activity.foreground(), c.foreground) << c.name;
    }
}

} // namespace
} // namespace quorl
