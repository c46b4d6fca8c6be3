#include "app/agents/claude_accounts_file.h"
#include "app/agents/claude_notifications.h"
#include "app/agents/codex_notifications.h"
#include "app/app_log.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_shared.h"
#include "app_model_fixture.h"
#include "conversations/transcript/transcript_entry.h"
#include "core/conversations/conversation_repository.h"
#include "core/json/state_json.h"
#include "support/json_value_printer.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

using namespace std::chrono_literals;

// Applies agent messages straight to a root model's conversations, with
// the back-ends' connections scripted.
class AgentNotifications : public AppModelFixture, public ::testing::Test {
protected:
    std::shared_ptr<ConversationRuntime> open(Provider provider)
    {
        ConversationRepository repository(state / "quorl.sqlite");
        Conversation conversation = Conversation::create(provider, makeProject("project").string(), clock.now());
        // Each conversation of a test has a thread of its own.
        thread = "thread-" + std::to_string(++opened);
        if (provider == Provider::codex)
            conversation.sessionID = thread;
        repository.save(conversation);
        root = makeRoot(false);
        return root->runtime(conversation.id);
    }

    void codexNotice(const std::string &method, JSONValue params)
    {
        params.set("threadId", thread);
        handleCodexMessage(*root, JSONValue::makeObject({{"method", method}, {"params", std::move(params)}}));
    }

    void claudeNotice(const ConversationRuntime &runtime, const std::string &method, JSONValue params)
    {
        params.set("conversationId", uppercaseUUID(runtime.id()));
        handleClaudeMessage(*root, JSONValue::makeObject({{"method", method}, {"params", std::move(params)}}));
    }

    static JSONValue turn(const std::string &id, const std::string &status)
    {
        return JSONValue::makeObject({{"turn", JSONValue::makeObject({{"id", id}, {"status", status}})}});
    }

    std::unique_ptr<AppModel> root;
    std::string thread;
    int opened = 0;
};

TEST_F(AgentNotifications, CodexThreadStartNamesItsThreadInsideTheThread)
{
    open(Provider::codex);
    const auto logged = [&] {
        return root->log().tail(AppLog::memoryLines).find("reached no conversation") != std::string::npos;
    };
    const auto started = [&](const std::string &id) {
        handleCodexMessage(*root, JSONValue::makeObject({{"method", "thread/started"},
                                                         {"params", JSONValue::makeObject({{"thread", JSONValue::makeObject(
                                                                                                          {{"id", id}})}})}}));
    };
    started(thread);
    started("thread-of-no-conversation");
    EXPECT_FALSE(logged());
    handleCodexMessage(*root, JSONValue::makeObject({{"method", "warning"},
                                                     {"params", JSONValue::makeObject({{"message", "For no thread."}})}}));
    EXPECT_TRUE(logged());
}

TEST_F(AgentNotifications, CodexTurnCompletionsEndOnlyTheRunningTurn)
{
    struct Case {
        const char *name;
        JSONValue completion;
        std::optional<std::string> running;
        std::optional<std::string> error;
        std::optional<std::string> notice;
    };
    const std::vector<Case> cases{
        {"older turn", turn("turn-0", "completed"), "turn-1", std::nullopt, std::nullopt},
        {"failed without error", turn("turn-1", "failed"), std::nullopt, "Turn failed.", std::nullopt},
        {"interrupted", turn("turn-1", "interrupted"), std::nullopt, std::nullopt,
         "Stopped. Send a message to continue this conversation."},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const auto conversation = open(Provider::codex);
        codexNotice("turn/started", JSONValue::makeObject({{"turn", JSONValue::makeObject({{"id", "turn-1"}})}}));
        ASSERT_EQ(conversation->turnID(), "turn-1");
        codexNotice("turn/completed", test.completion);
        EXPECT_EQ(conversation->turnID(), test.running);
        EXPECT_EQ(conversation->error(), test.error);
        EXPECT_EQ(conversation->notice(), test.notice);
        EXPECT_TRUE(conversation->completedTurnIDs.contains(*test.completion["turn"]["id"].string()));
    }
}

TEST_F(AgentNotifications, CodexRetryLineShowsUntilTheTurnMovesOn)
{
    const auto conversation = open(Provider::codex);
    codexNotice("turn/started", JSONValue::makeObject({{"turn", JSONValue::makeObject({{"id", "turn-1"}})}}));
    const JSONValue failure = JSONValue::makeObject({{"message", "Overloaded."}});
    codexNotice("error", JSONValue::makeObject({{"turnId", "turn-1"}, {"error", failure}, {"willRetry", true}}));
    EXPECT_EQ(conversation->codexRetry(), "Overloaded.");
    EXPECT_FALSE(conversation->error());
    codexNotice("item/agentMessage/delta", JSONValue::makeObject({{"turnId", "turn-1"}, {"itemId", "m"}, {"delta", "Hi"}}));
    EXPECT_FALSE(conversation->codexRetry());
    codexNotice("error", JSONValue::makeObject({{"turnId", "turn-0"}, {"error", failure}}));
    EXPECT_FALSE(conversation->error());
    codexNotice("error", JSONValue::makeObject({{"turnId", "turn-1"}}));
    EXPECT_EQ(conversation->error(), "Provider error.");
}

TEST_F(AgentNotifications, CodexRequestsAreShownOnceAndReroutesReplaceTheirNotice)
{
    const auto conversation = open(Provider::codex);
    codexNotice("turn/started", JSONValue::makeObject({{"turn", JSONValue::makeObject({{"id", "turn-1"}})}}));
    for (const JSONValue &id : {JSONValue(7), JSONValue(7), JSONValue("7")})
        handleCodexMessage(*root, JSONValue::makeObject({{"id", id},
                                                         {"method", "item/fileChange/requestApproval"},
                                                         {"params", JSONValue::makeObject({{"threadId", "thread-1"},
                                                                                           {"turnId", "turn-1"}})}}));
    ASSERT_EQ(conversation->approvals().size(), 2u);
    EXPECT_EQ(conversation->approvals().front().title, "Approve file changes");
    codexNotice("serverRequest/resolved", JSONValue::makeObject({{"requestId", 7}}));
    ASSERT_EQ(conversation->approvals().size(), 1u);
    EXPECT_EQ(conversation->approvals().front().requestID, JSONValue("7"));
    handleCodexMessage(*root, JSONValue::makeObject({{"id", 7},
                                                     {"method", "item/fileChange/requestApproval"},
                                                     {"params", JSONValue::makeObject({{"threadId", "thread-1"}})}}));
    EXPECT_EQ(conversation->approvals().size(), 1u);

    codexNotice("model/rerouted", JSONValue::makeObject({{"turnId", "turn-1"}, {"fromModel", "a"}, {"toModel", "b"}}));
    codexNotice("model/rerouted",
                JSONValue::makeObject({{"turnId", "turn-1"}, {"fromModel", "a"}, {"toModel", "c"}, {"reason", "load"}}));
    const TranscriptEntry *notice = conversation->pendingEntry("codex-reroute-turn-1");
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->role, "Provider notice");
    EXPECT_EQ(notice->text, "Codex changed the model for this turn from a to c.\n\nReason: load");
    codexNotice("turn/completed", turn("turn-1", "completed"));
    EXPECT_TRUE(conversation->approvals().empty());
}

// Codex numbers its requests once for the whole connection: a second
// request under an id that another conversation's request still waits on
// could only be answered with that id, and Codex would take the answer for
// the first request.
TEST_F(AgentNotifications, ACodexRequestIdThatWaitsInAnotherConversationIsNotShownTwice)
{
    const QUuid first = open(Provider::codex)->id();
    const std::string firstThread = thread;
    const auto second = open(Provider::codex);
    const auto asking = [&](const std::string &onThread, const std::string &method) {
        handleCodexMessage(*root, JSONValue::makeObject(
                                      {{"id", 7},
                                       {"method", method},
                                       {"params", JSONValue::makeObject({{"threadId", onThread}, {"turnId", "turn-1"}})}}));
    };
    asking(firstThread, "item/commandExecution/requestApproval");
    asking(thread, "item/fileChange/requestApproval");
    ASSERT_EQ(root->runtime(first)->approvals().size(), 1u);
    EXPECT_EQ(root->runtime(first)->approvals().front().title, "Approve command");
    EXPECT_TRUE(second->approvals().empty());
    EXPECT_EQ(second->notice(), "Codex sent a request under the identity of one that another conversation "
                                "still waits on, so it cannot be answered here. Stop the current work and send "
                                "your message again.");

    handleCodexMessage(*root, JSONValue::makeObject(
                                  {{"method", "serverRequest/resolved"},
                                   {"params", JSONValue::makeObject({{"threadId", firstThread}, {"requestId", 7}})}}));
    EXPECT_TRUE(root->runtime(first)->approvals().empty());
    asking(thread, "item/fileChange/requestApproval");
    ASSERT_EQ(second->approvals().size(), 1u) << "an id Codex may use again once its request is closed";
    EXPECT_EQ(second->approvals().front().title, "Approve file changes");
}

TEST_F(AgentNotifications, ClaudeApprovalsAndStreamedTextFollowTheBridge)
{
    const auto conversation = open(Provider::claude);
    claudeNotice(*conversation, "approval/request", JSONValue::makeObject({{"id", 3}}));
    claudeNotice(*conversation, "approval/request", JSONValue::makeObject({{"id", 3}, {"tool", "Bash"}}));
    ASSERT_EQ(conversation->approvals().size(), 1u);
    EXPECT_EQ(conversation->approvals().front().title, "Tool approval");
    EXPECT_TRUE(conversation->approvals().front().questions.empty());
    claudeNotice(*conversation, "approval/resolved", JSONValue::makeObject({{"id", 3}}));
    EXPECT_TRUE(conversation->approvals().empty());

    const auto stream = [&](JSONValue parent, const std::string &text) {
        JSONValue event = JSONValue::makeObject(
            {{"type", "stream_event"},
             {"event", JSONValue::makeObject({{"delta", JSONValue::makeObject({{"text", text}})}})}});
        event.set("parent_tool_use_id", std::move(parent));
        claudeNotice(*conversation, "session/event", JSONValue::makeObject({{"event", event}}));
    };
    stream(nullptr, "Hel");
    stream("tool-1", "sub-agent");
    stream(nullptr, "lo");
    ASSERT_TRUE(conversation->pendingEntry("claude-stream"));
    EXPECT_EQ(conversation->pendingEntry("claude-stream")->text, "Hello");
    claudeNotice(*conversation, "session/event",
                 JSONValue::makeObject({{"event", JSONValue::makeObject(
                                                      {{"type", "assistant"},
                                                       {"uuid", "a-1"},
                                                       {"message", JSONValue::makeObject(
                                                                       {{"content", JSONValue::makeArray({JSONValue::makeObject(
                                                                                        {{"type", "text"}, {"text", "Hello"}})})}})}})}}));
    EXPECT_FALSE(conversation->pendingEntry("claude-stream"));
    EXPECT_TRUE(conversation->pendingEntry("a-1"));

    claudeNotice(*conversation, "session/state", JSONValue::makeObject({{"loopState", "running"}}));
    conversation->cancelRequested = true;
    claudeNotice(*conversation, "session/state", JSONValue::makeObject({{"loopState", "idle"}}));
    EXPECT_EQ(conversation->notice(), "Current work stopped.");
}

// A turn the person stopped ends with the agent's own failed result,
// whose words are a diagnostic: the stop is confirmed, nothing is shown as
// an error and the turn is not marked as cut short. A failure the agent
// meets by itself, or one of another kind while a stop is asked, still is.
TEST_F(AgentNotifications, AStopThePersonAskedForEndsTheTurnWithoutAnError)
{
    const struct {
        const char *name;
        bool stopAsked;
        const char *subtype;
        std::string error;
    } cases[] = {
        {"a stop asked for", true, "error_during_execution", ""},
        {"no stop asked for", false, "error_during_execution",
         "[ede_diagnostic] result_type=user last_content_type=n/a stop_reason=null"},
        {"a failure of another kind", true, "error_max_turns",
         "[ede_diagnostic] result_type=user last_content_type=n/a stop_reason=null"},
    };
    for (const auto &item : cases) {
        SCOPED_TRACE(item.name);
        const auto conversation = open(Provider::claude);
        claudeNotice(*conversation, "session/state", JSONValue::makeObject({{"loopState", "running"}}));
        conversation->cancelRequested = item.stopAsked;
        claudeNotice(*conversation, "session/event",
                     JSONValue::makeObject(
                         {{"event", JSONValue::makeObject(
                                        {{"type", "result"},
                                         {"subtype", item.subtype},
                                         {"is_error", true},
                                         {"errors", JSONValue::makeArray(
                                                        {"[ede_diagnostic] result_type=user last_content_type=n/a "
                                                         "stop_reason=null"})}})}}));
        claudeNotice(*conversation, "session/state", JSONValue::makeObject({{"loopState", "idle"}}));
        EXPECT_EQ(conversation->error().value_or(""), item.error);
        EXPECT_EQ(root->shared().cutShort().contains(conversation->id()), !item.error.empty());
        EXPECT_EQ(conversation->notice().has_value() && *conversation->notice() == "Current work stopped.",
                  item.stopAsked);
    }
}

struct ResetCase {
    const char *name;
    JSONValue resetsAt;
    std::optional<Date> date;
};

TEST_F(AgentNotifications, AClaudeUsageLimitNamesOnlyAResetTimeADateHolds)
{
    const std::vector<ResetCase> cases{
        {"whole seconds", JSONValue(std::int64_t{1800003600}), Date(1800003600s)},
        {"milliseconds taken for seconds", JSONValue(1.8e12), std::nullopt},
        {"beyond every date", JSONValue(9e18), std::nullopt},
        {"no time of reset", JSONValue(), std::nullopt},
    };
    for (const ResetCase &item : cases) {
        SCOPED_TRACE(item.name);
        const auto conversation = open(Provider::claude);
        JSONValue info =
            JSONValue::makeObject({{"status", "rejected"}, {"rateLimitType", "five_hour"}, {"resetsAt", item.resetsAt}});
        claudeNotice(*conversation, "session/event",
                     JSONValue::makeObject({{"event", JSONValue::makeObject({{"type", "rate_limit_event"},
                                                                             {"rate_limit_info", info}})}}));
        const std::string error = conversation->error().value_or("");
        EXPECT_EQ(error.find(" Resets ") != std::string::npos, item.date.has_value()) << error;
        EXPECT_TRUE(error.ends_with(" No API fallback has been requested.")) << error;
        EXPECT_EQ(root->shared().cutShort().at(conversation->id()).resumeAt, item.date);
        EXPECT_EQ(root->shared().claudeAccounts().find("primary")->limitedUntil,
                  item.date.value_or(clock.now() + 900s));
    }
}

} // namespace
} // namespace quorl::testing
