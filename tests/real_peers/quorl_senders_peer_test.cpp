#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "real_peers/agent_client_peer_fixture.h"
#include "real_peers/scripted_model_service.h"
#include "support/wait_until.h"

namespace quorl::testing {
namespace {

using namespace std::chrono_literals;
using State = OutgoingMessage::State;

// The application model over the real agent programs and the scripted
// model service, closed and opened again over the same state folder as a
// restart does.
class QuorlSendersPeerTest : public BothAgentsPeerTest {
protected:
    // Waits until the agent took the message and its turn has ended: Codex
    // leaves it consumed, Claude completes it.
    void answered(const Conversation &saved, const std::string &id)
    {
        const auto conversation = runtime(saved);
        const auto taken = [&] {
            const auto state = stateOf(*conversation, id);
            return (state == State::consumed || state == State::completed) && !conversation->busy();
        };
        ASSERT_TRUE(waitUntil(taken, 60s))
            << "the message is " << roleOf(*conversation, id) << "; the error is "
            << conversation->error().value_or("none") << "; busy " << conversation->busy() << "; state "
            << (stateOf(*conversation, id) ? std::string(rawValue(*stateOf(*conversation, id))) : "none");
    }
};

// The agents save Quorl's own words as a user message like the person's,
// and report them back so: Codex's report while the turn ran, and after a
// restart the history read from either agent's saved session, showed them
// as "You". They keep Quorl's sender, and the person's message is still
// theirs.
TEST_F(QuorlSendersPeerTest, QuorlsOwnMessageKeepsItsSenderWhenTheHistoryIsReadAfterARestart)
{
    const std::string scenario = R"({"roles": [{"role": "reader", "match": "You are the reader.", "turns": [
        {"when": "You are the reader.", "steps": [{"say": "Reading."}]},
        {"when": "And the lexer.", "steps": [{"say": "Both read."}]}]}]})";
    ScriptedModelService service(home() / "service", JSONValue::decode(scenario));
    ASSERT_FALSE(service.address().empty());
    serve(service);
    for (const Provider provider : {Provider::claude, Provider::codex}) {
        SCOPED_TRACE(provider == Provider::claude ? "Claude" : "Codex");
        const Conversation saved = save(provider);
        makeRoot();
        DispatchRequest opening("You are the reader. Read the parser.", QuorlMessage{});
        opening.permissionMode = "default";
        opening.id = "QUORL-1";
        root->dispatchInput(*runtime(saved), std::move(opening));
        answered(saved, "QUORL-1");
        dispatch(saved, "And the lexer.", "PERSON-1");
        answered(saved, "PERSON-1");
        EXPECT_EQ(roleOf(*runtime(saved), "QUORL-1"), "Quorl");

        quit();
        makeRoot();
        refresh(saved);
        const auto conversation = runtime(saved);
        ASSERT_TRUE(waitUntil([&] { return conversation->pendingEntry("PERSON-1"); }, 30s))
            << conversation->historyIssue().value_or("no history issue");
        EXPECT_EQ(roleOf(*conversation, "QUORL-1"), "Quorl");
        EXPECT_EQ(roleOf(*conversation, "PERSON-1"), "You");
        EXPECT_EQ(conversation->quorlSenders(), (QuorlSenders{{"QUORL-1", "Quorl"}}));
        EXPECT_EQ(service.failures(), std::vector<std::string>());
        quit();
    }
}

} // namespace
} // namespace quorl::testing
