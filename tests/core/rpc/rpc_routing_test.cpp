#include "core/fake_agent_fixture.h"
#include "core/rpc/rpc_request_error.h"

namespace quorl::testing {
namespace {

class RPCRouting : public FakeAgentTest {
protected:
    void SetUp() override { startAgent(); }

    // A request that the agent leaves unanswered, with its id: the first
    // request of the connection has id 1 and every request takes the next.
    std::shared_ptr<RequestOutcome> waiting() { return send("stall"); }
};

TEST_F(RPCRouting, RoutesEveryMessageOfAChunkInOrderAndJoinsSplitLines)
{
    agentWrites("{\"method\":\"a\"}\n\n\n{\"method\":\"b\"}\n");
    agentWrites("{\"meth");
    agentWrites("od\":");
    agentWrites("\"c\"}\n");
    ASSERT_TRUE(waitUntil([&] { return messages.size() == 3; }));
    EXPECT_EQ(messages[0]["method"].string(), "a");
    EXPECT_EQ(messages[1]["method"].string(), "b");
    EXPECT_EQ(messages[2]["method"].string(), "c");
    EXPECT_TRUE(exits.empty());
}

struct ResponseCase {
    const char *name;
    // The members that follow "id":1 in the agent's answer.
    const char *answer;
    std::optional<JSONValue> result;
    std::string error;
};

TEST_F(RPCRouting, ResolvesResponsesAsTheirMembersSay)
{
    const std::vector<ResponseCase> cases{
        {"result", R"(,"result":{"a":[1]})", JSONValue::decode(R"({"a":[1]})"), ""},
        {"null error with a result", R"(,"error":null,"result":5)", JSONValue(5), ""},
        {"only an id", "", JSONValue(), ""},
        {"error with a message", R"(,"error":{"code":1,"message":"No such thread."},"result":1)", std::nullopt,
         "No such thread."},
        {"error without a message", R"(,"error":{"code":1})", std::nullopt, "Provider request failed."},
        {"error as a string", R"(,"error":"broken")", std::nullopt, "Provider request failed."},
        {"message that is not text", R"(,"error":{"message":7})", std::nullopt, "Provider request failed."},
    };
    std::int64_t id = 0;
    for (const ResponseCase &item : cases) {
        SCOPED_TRACE(item.name);
        auto request = waiting();
        ++id;
        agentWrites("{\"id\":" + std::to_string(id) + item.answer + "}\n");
        await(request);
        if (item.result) {
            ASSERT_TRUE(request->result) << request->errorText();
            EXPECT_EQ(*request->result, *item.result);
        } else {
            ASSERT_TRUE(request->error);
            EXPECT_THROW(std::rethrow_exception(request->error), RPCRequestError);
            EXPECT_EQ(request->errorText(), item.error);
        }
    }
}

TEST_F(RPCRouting, MatchesOnlyIntegralNumericIds)
{
    auto request = waiting();
    agentWrites("{\"id\":\"1\",\"result\":\"text id\"}\n{\"id\":1.5,\"result\":\"fraction\"}\n"
                "{\"id\":1e300,\"result\":\"huge\"}\n{\"result\":\"no id\"}\n[1]\n7\n{}\n");
    EXPECT_EQ(call("echo", "after"), JSONValue("after"));
    EXPECT_FALSE(request->done);
    agentWrites("{\"id\":1.0,\"result\":\"one\"}\n");
    await(request);
    EXPECT_EQ(request->result, JSONValue("one"));
    EXPECT_TRUE(exits.empty());
}

TEST_F(RPCRouting, AMethodWinsOverAMatchingId)
{
    auto request = waiting();
    agentWrites("{\"id\":1,\"method\":\"item/started\",\"result\":2}\n");
    ASSERT_TRUE(waitUntil([&] { return messages.size() == 1; }));
    EXPECT_EQ(messages[0]["method"].string(), "item/started");
    EXPECT_FALSE(request->done);
}

TEST_F(RPCRouting, DropsAnAnswerThatComesAfterItsTimeout)
{
    auto request = send("stall", nullptr, std::chrono::seconds(5));
    clock.advance(std::chrono::milliseconds(4999));
    EXPECT_EQ(call("echo", 1), JSONValue(1));
    EXPECT_FALSE(request->done);
    clock.advance(std::chrono::milliseconds(1));
    await(request);
    EXPECT_EQ(request->errorText(), "Timed out waiting for stall.");
    agentWrites("{\"id\":1,\"result\":\"late\"}\n");
    EXPECT_EQ(call("echo", 2), JSONValue(2));
    EXPECT_TRUE(exits.empty());
}

TEST_F(RPCRouting, TimesOutAfterFortyFiveSecondsByDefault)
{
    auto request = send("stall");
    clock.advance(std::chrono::milliseconds(44999));
    EXPECT_EQ(call("echo", 1), JSONValue(1));
    EXPECT_FALSE(request->done);
    clock.advance(std::chrono::milliseconds(1));
    await(request);
    EXPECT_EQ(request->errorText(), "Timed out waiting for stall.");
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST_F(RPCRouting, AcceptsACarriageReturnBeforeTheLineFeed)
{
    agentWrites("{\"method\":\"crlf\"}\r\n");
    ASSERT_TRUE(waitUntil([&] { return messages.size() == 1; }));
    EXPECT_TRUE(exits.empty());
}

struct BrokenOutputCase {
    const char *name;
    std::string text;
};

TEST_F(RPCRouting, FailsTheConnectionOnOutputThatIsNotJSON)
{
    const std::vector<BrokenOutputCase> cases{
        {"not JSON", "{\"method\":\"good\"}\n{oops\n"},
        {"a lone carriage return", "\r\n"},
    };
    for (const BrokenOutputCase &item : cases) {
        SCOPED_TRACE(item.name);
        exits.clear();
        if (!connection->running())
            startAgent();
        auto request = waiting();
        agentWrites(item.text);
        ASSERT_TRUE(waitUntil([&] { return !exits.empty(); }));
        ASSERT_EQ(exits.size(), 1u);
        EXPECT_EQ(exits[0].rfind("Invalid provider response: ", 0), 0u) << exits[0];
        EXPECT_GT(exits[0].size(), std::string("Invalid provider response: ").size());
        await(request);
        EXPECT_EQ(request->errorText(), "Provider connection closed.");
        EXPECT_FALSE(connection->running());
    }
}

TEST_F(RPCRouting, FailsTheConnectionOnAnOverlongTailBeforeItsLineFeed)
{
    auto request = waiting();
    connection->write(JSONValue::makeObject({{"method", "big"}, {"params", JSONValue::makeObject({{"bytes", 134217729}})}}));
    ASSERT_TRUE(waitUntil([&] { return !exits.empty(); }, std::chrono::seconds(60)));
    EXPECT_EQ(exits, std::vector<std::string>{"Invalid provider response: Provider message exceeds 128 MB."});
    await(request);
    EXPECT_EQ(request->errorText(), "Provider connection closed.");
}

} // namespace
} // namespace quorl::testing
