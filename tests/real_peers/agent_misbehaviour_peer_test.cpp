#include "app/agents/claude_accounts_file.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "conversations/transcript/transcript_entry.h"
#include "core/conversations/conversation_repository.h"
#include "real_peers/agent_client_peer_fixture.h"
#include "real_peers/scripted_model_service.h"
#include "support/wait_until.h"

#include <QCoreApplication>

#include <csignal>

namespace quorl::testing {
namespace {

using namespace std::chrono_literals;
using State = OutgoingMessage::State;

// The application model over the real agent programs, against a scripted
// model service that misbehaves as the case says.
class MisbehavingServiceTest : public BothAgentsPeerTest {
protected:
    // Each case of a table has a service, a state folder and a model of
    // its own.
    void startService(const std::string &scenario)
    {
        ++m_case;
        state = home() / ("state-" + std::to_string(m_case));
        service = std::make_unique<ScriptedModelService>(home() / ("service-" + std::to_string(m_case)),
                                                         JSONValue::decode(scenario));
        ASSERT_FALSE(service->address().empty());
        serve(*service);
    }

    void endCase()
    {
        quit();
        service.reset();
    }

    // The texts of the agent's replies in the working transcript, streamed
    // ones too.
    static std::vector<std::string> replies(const ConversationRuntime &runtime)
    {
        std::vector<std::string> texts;
        for (const TranscriptEntry &entry : runtime.pendingEntries())
            if (entry.role == "Assistant")
                texts.push_back(entry.text);
        return texts;
    }

    static bool sentByQuorl(const ConversationRuntime &runtime)
    {
        return std::any_of(runtime.outgoing().begin(), runtime.outgoing().end(),
                           [](const OutgoingMessage &message) { return message.fromQuorl(); });
    }

    std::unique_ptr<ScriptedModelService> service;

private:
    int m_case = 0;
};

std::string statusStep(int status, const std::string &body, const std::string &headers)
{
    return R"({"misbehave": "status", "status": )" + std::to_string(status)
           + R"(, "content_type": "application/json", "body": )" + JSONValue(body).encode()
           + R"(, "headers": )" + headers + "}";
}

// A rate limit that passes is a failed turn with the agent's sentence; only
// the limit the agent reports as the subscription's usage limit holds the
// account, and only such a limit is resumed when another conversation of
// the account gets through.
TEST_F(MisbehavingServiceTest, OnlyTheUsageLimitTheAgentReportsHoldsTheAccount)
{
    const std::string limited = R"({"type":"error","error":{"type":"rate_limit_error","message":"Slow down."}})";
    struct Case {
        const char *name;
        std::string refusal;
        CutShortMark::Reason mark;
        const char *words;
        bool accountHeld;
    };
    // Past the test's own clock, so that the limit holds while it runs.
    const std::string reset = std::to_string(std::chrono::duration_cast<std::chrono::seconds>(
                                                 (clock.now() + 1h).time_since_epoch())
                                                 .count());
    const std::vector<Case> cases = {
        {"a short rate limit", statusStep(429, limited, R"({"retry-after": "1",
            "anthropic-ratelimit-requests-limit": "50", "anthropic-ratelimit-requests-remaining": "0",
            "anthropic-ratelimit-requests-reset": "2027-01-03T07:30:00Z"})"),
         CutShortMark::Reason::error, "not your usage limit", false},
        {"the subscription's five-hour limit", statusStep(429, limited, R"({
            "anthropic-ratelimit-unified-status": "rejected", "anthropic-ratelimit-unified-reset": ")" + reset + R"(",
            "anthropic-ratelimit-unified-representative-claim": "five_hour",
            "anthropic-ratelimit-unified-5h-status": "rejected", "anthropic-ratelimit-unified-5h-reset": ")" + reset
                                                        + R"(", "anthropic-ratelimit-unified-5h-utilization": "1.0"})"),
         CutShortMark::Reason::limit, "5-hour limit", true},
    };
    for (const Case &example : cases) {
        SCOPED_TRACE(example.name);
        startService(R"({"roles": [
            {"role": "reader", "match": "Read the parser.", "turns": [
                {"when": "Read the parser.", "steps": [{"say": "Reading."}, )" + example.refusal + R"(]},
                {"when": "Continue.", "steps": [{"say": "Going on."}]}]},
            {"role": "greeter", "match": "Say hello.", "turns": [{"steps": [{"say": "Hello."}]}]}]})");
        // One retry shows that a retried request fails alike.
        agentEnvironment["CLAUDE_CODE_MAX_RETRIES"] = "1";
        const Conversation reading = save(Provider::claude);
        const Conversation greeting = save(Provider::claude);
        makeRoot();
        const auto reader = runtime(reading);
        dispatch(reading, "Read the parser.", "MESSAGE-1");
        ASSERT_TRUE(waitUntil([&] { return stateOf(*reader, "MESSAGE-1") == State::completed && !reader->busy(); }, 60s))
            << "the message is " << roleOf(*reader, "MESSAGE-1") << "; the error is " << reader->error().value_or("none");

        ASSERT_TRUE(reader->error());
        EXPECT_THAT(*reader->error(), ::testing::HasSubstr(example.words));
        const std::optional<CutShortMark> mark = cutShortMark(reading);
        ASSERT_TRUE(mark);
        EXPECT_EQ(mark->reason, example.mark);
        if (example.mark == CutShortMark::Reason::error)
            EXPECT_EQ(mark->message, reader->error());
        EXPECT_EQ(root->shared().claudeAccounts().slot(reading.id).limitedAt(clock.now()), example.accountHeld);

        const auto greeter = runtime(greeting);
        dispatch(greeting, "Say hello.", "MESSAGE-2");
        ASSERT_TRUE(waitUntil([&] { return stateOf(*greeter, "MESSAGE-2") == State::completed && !greeter->busy(); }, 60s))
            << "the message is " << roleOf(*greeter, "MESSAGE-2") << "; the error is " << greeter->error().value_or("none");
        EXPECT_EQ(sentByQuorl(*reader), example.accountHeld);
        EXPECT_EQ(service->failures(), std::vector<std::string>());

        endCase();
    }
}

// A Codex turn the service fails ends in its error, and the conversation
// keeps it as work cut short once the person has looked elsewhere and come
// back, which reads the conversation afresh.
TEST_F(MisbehavingServiceTest, AFailedCodexTurnStaysCutShortAfterTheConversationIsReadAgain)
{
    struct Case {
        const char *name;
        std::string refusal;
    };
    const std::vector<Case> cases = {
        {"too many requests",
         statusStep(429, R"({"error":{"message":"Rate limit reached for requests.","type":"requests","code":"rate_limit_exceeded"}})",
                    R"({"x-ratelimit-limit-requests": "50", "x-ratelimit-remaining-requests": "0",
                        "x-ratelimit-reset-requests": "1s"})")},
        {"an internal error", statusStep(500, R"({"error":{"message":"The server had an error.","type":"server_error"}})", "{}")},
        {"overloaded", statusStep(529, R"({"error":{"message":"Overloaded.","type":"overloaded_error"}})", "{}")},
    };
    for (const Case &example : cases) {
        SCOPED_TRACE(example.name);
        startService(R"({"roles": [{"role": "reviewer", "match": "Review the parser.", "turns": [
            {"steps": [{"say": "Looking."}, )" + example.refusal + R"(]}]}]})");
        const Conversation saved = save(Provider::codex);
        makeRoot();
        const auto conversation = runtime(saved);
        dispatch(saved, "Review the parser.", "MESSAGE-1");
        ASSERT_TRUE(waitUntil([&] { return conversation->error() && !conversation->busy(); }, 90s))
            << "the message is " << roleOf(*conversation, "MESSAGE-1");
        const std::string error = *conversation->error();

        refresh(saved);
        const std::optional<CutShortMark> mark = cutShortMark(saved);
        ASSERT_TRUE(mark) << error;
        EXPECT_EQ(mark->reason, CutShortMark::Reason::error);
        EXPECT_EQ(mark->message, error);

        endCase();
    }
}

// A stream the service cuts in the middle of a message is retried by the
// agent program; the reply shown is the retry's alone, not the cut
// attempt's words with the retry's after them.
TEST_F(MisbehavingServiceTest, ARetriedStreamShowsOnlyTheRetrysText)
{
    for (const Provider provider : {Provider::claude, Provider::codex}) {
        SCOPED_TRACE(provider == Provider::claude ? "Claude" : "Codex");
        // The retry says more than the cut attempt, and then holds its
        // answer open, so that the reply is still streaming when read.
        startService(R"({"roles": [{"role": "reader", "match": "Read the parser.", "turns": [{"steps": [
            {"say": "I begin to answer and"}, {"misbehave": "cut", "once": true},
            {"say": " more"}, {"misbehave": "stall"}]}]}]})");
        const Conversation saved = save(provider);
        makeRoot();
        const auto conversation = runtime(saved);
        dispatch(saved, "Read the parser.", "MESSAGE-1");
        const auto retried = [&] {
            const std::vector<std::string> texts = replies(*conversation);
            return std::any_of(texts.begin(), texts.end(), [](const std::string &text) { return text.ends_with(" more"); });
        };
        ASSERT_TRUE(waitUntil([&] { return retried() || conversation->error(); }, 90s))
            << ::testing::PrintToString(replies(*conversation));
        EXPECT_EQ(replies(*conversation), std::vector<std::string>{"I begin to answer and more"});

        root->cancel(conversation);
        ASSERT_TRUE(waitUntil([&] { return !conversation->busy(); }, 30s));
        codex.close();
        endCase();
    }
}

// The bridge stopped while a message goes out: the send times out as
// unconfirmed and gives the draft back. Once the bridge goes on and the
// agent answers that very message, it was delivered after all: the error
// goes, the draft given back goes unless the person wrote on in it, and
// the title follows the message.
TEST_F(MisbehavingServiceTest, AnAnswerToAMessageReportedUnconfirmedSettlesIt)
{
    struct Case {
        const char *name;
        const char *writtenOn;
        const char *draft;
    };
    const std::vector<Case> cases = {
        {"the draft as it was given back", "", ""},
        {"a draft the person wrote on in", " And goodbye.", "Say hello. And goodbye."},
    };
    for (const Case &example : cases) {
        SCOPED_TRACE(example.name);
        startService(R"({"roles": [{"role": "greeter", "match": "Say hello.", "turns": [
            {"steps": [{"say": "Hello."}]}]}]})");
        const Conversation saved = save(Provider::claude);
        makeRoot();
        refresh(saved);
        const auto conversation = runtime(saved);
        const std::optional<pid_t> bridge = childProcess("bridge.mjs");
        ASSERT_TRUE(bridge);
        ASSERT_EQ(::kill(*bridge, SIGSTOP), 0);
        dispatch(saved, "Say hello.", "MESSAGE-1");
        ASSERT_TRUE(waitUntil([&] { return stateOf(*conversation, "MESSAGE-1") == State::sending
                                            && conversation->dispatching().contains("MESSAGE-1"); }, 10s));
        // The request is written; its wait ends on the test's clock.
        QCoreApplication::processEvents();
        clock.advance(RPCConnection::defaultTimeout + 1s);
        ASSERT_TRUE(waitUntil([&] { return conversation->error().has_value(); }, 10s));
        EXPECT_THAT(*conversation->error(),
                    ::testing::StartsWith("Timed out waiting for turn/start. Delivery is unconfirmed"));
        EXPECT_EQ(conversation->draft(), "Say hello.");
        EXPECT_EQ(stateOf(*conversation, "MESSAGE-1"), State::unknown);
        EXPECT_EQ(conversation->record().title, "New conversation");
        conversation->setDraft(conversation->draft() + example.writtenOn);

        ASSERT_EQ(::kill(*bridge, SIGCONT), 0);
        ASSERT_TRUE(waitUntil([&] { return stateOf(*conversation, "MESSAGE-1") == State::completed; }, 60s))
            << "the message is " << roleOf(*conversation, "MESSAGE-1");
        EXPECT_FALSE(conversation->error()) << *conversation->error();
        EXPECT_EQ(conversation->draft(), example.draft);
        EXPECT_EQ(conversation->record().title, "Say hello.");
        for (const Conversation &kept : ConversationRepository(state / "quorl.sqlite").all())
            if (kept.id == saved.id)
                EXPECT_EQ(kept.title, "Say hello.");
        endCase();
    }
}

} // namespace
} // namespace quorl::testing
