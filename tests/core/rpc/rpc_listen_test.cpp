#include "core/fake_agent_fixture.h"
#include "core/rpc/request_continuation.h"

#include <cmath>
#include <limits>

namespace quorl::testing {
namespace {

class RPCListen : public FakeAgentTest {
protected:
    void SetUp() override
    {
        startAgent();
        connection->listen([this](const JSONValue &message) { notifications.push_back(message); },
                           [this](RPCIncomingRequest request) { return answer(std::move(request)); });
    }

    // Replies as the test sets `handler`; requests are recorded first.
    QCoro::Task<JSONValue> answer(RPCIncomingRequest request)
    {
        requests.push_back(request);
        co_return handler(request);
    }

    // Makes the agent send `request` as its own; the reply comes back as
    // the notification "replied".
    JSONValue replyTo(const JSONValue &request)
    {
        connection->write(
            JSONValue::makeObject({{"method", "ask"}, {"params", JSONValue::makeObject({{"request", request}})}}));
        EXPECT_TRUE(waitUntil([&] { return repliesSeen() > 0; }));
        const JSONValue reply = lastReply();
        notifications.clear();
        return reply;
    }

    std::size_t repliesSeen() const
    {
        std::size_t count = 0;
        for (const JSONValue &message : notifications)
            count += message["method"].string() == "replied";
        return count;
    }

    JSONValue lastReply() const
    {
        for (auto message = notifications.rbegin(); message != notifications.rend(); ++message) {
            if ((*message)["method"].string() == "replied")
                return (*message)["params"];
        }
        return {};
    }

    std::function<JSONValue(const RPCIncomingRequest &)> handler = [](const RPCIncomingRequest &request) {
        return request.params;
    };
    std::vector<JSONValue> notifications;
    std::vector<RPCIncomingRequest> requests;
};

TEST_F(RPCListen, AnswersAnAgentRequestWithTheHandlersResultAndItsIdUnchanged)
{
    for (const JSONValue &id : {JSONValue("call-7"), JSONValue(12), JSONValue::makeObject({{"n", 1}})}) {
        SCOPED_TRACE(id.encode());
        requests.clear();
        const JSONValue params = JSONValue::makeObject({{"tool", "read"}});
        const JSONValue reply =
            replyTo(JSONValue::makeObject({{"id", id}, {"method", "tool/call"}, {"params", params}}));
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0], (RPCIncomingRequest{id, "tool/call", params}));
        EXPECT_EQ(reply, JSONValue::makeObject({{"id", id}, {"result", params}}));
    }
}

TEST_F(RPCListen, AMissingParamsReadsAsNull)
{
    replyTo(JSONValue::makeObject({{"id", 1}, {"method", "ping"}}));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].params.isNull());
}

TEST_F(RPCListen, AnswersAThrowingHandlerWithAnErrorReply)
{
    handler = [](const RPCIncomingRequest &) -> JSONValue { throw QuorlError("Nothing to approve."); };
    const JSONValue reply = replyTo(JSONValue::makeObject({{"id", "a"}, {"method", "approve"}}));
    EXPECT_EQ(reply, JSONValue::decode(R"({"id":"a","error":{"code":-32000,"message":"Nothing to approve."}})"));
}

TEST_F(RPCListen, AnswersAResultThatCannotBeWrittenWithTheWritersError)
{
    handler = [](const RPCIncomingRequest &) { return JSONValue(std::numeric_limits<double>::quiet_NaN()); };
    const JSONValue reply = replyTo(JSONValue::makeObject({{"id", 5}, {"method", "nan"}}));
    EXPECT_EQ(reply["id"], JSONValue(5));
    EXPECT_EQ(reply["error"]["code"], JSONValue(-32000));
    ASSERT_TRUE(reply["error"]["message"].string());
    EXPECT_FALSE(reply["error"]["message"].string()->empty());
}

TEST_F(RPCListen, HandsNotificationsOverInArrivalOrderAmongResponses)
{
    agentWrites("{\"method\":\"one\"}\n{\"id\":null,\"method\":\"two\",\"params\":2}\n");
    EXPECT_EQ(call("echo", "between"), JSONValue("between"));
    agentWrites("{\"method\":\"three\"}\n");
    ASSERT_TRUE(waitUntil([&] { return notifications.size() == 3; }));
    EXPECT_EQ(notifications[0]["method"].string(), "one");
    EXPECT_EQ(notifications[1], JSONValue::decode(R"({"id":null,"method":"two","params":2})"));
    EXPECT_EQ(notifications[2]["method"].string(), "three");
    EXPECT_TRUE(requests.empty());
}

TEST_F(RPCListen, AnAgentThatFloodsRequestsAndNeverReadsItsRepliesFailsTheConnection)
{
    connection->close();
    connection = std::make_unique<RPCProcess>(clock, 1'048'576);
    connection->setOnExit([this](const std::string &reason) { exits.push_back(reason); });
    SetUp();
    auto waiting = send("stall");
    // Each reply echoes 64 KB: more than a megabyte of them piles up unread.
    connection->write(JSONValue::makeObject(
        {{"method", "flood"}, {"params", JSONValue::makeObject({{"count", 60}, {"bytes", 65'536}})}}));
    ASSERT_TRUE(waitUntil([&] { return !exits.empty(); }));
    EXPECT_EQ(exits, std::vector<std::string>{"Provider stopped reading: more than 1 MB waits to be written. "
                                              "Reconnect to resume saved work."});
    EXPECT_FALSE(connection->running());
    await(waiting);
    EXPECT_EQ(waiting->errorText(), "Provider connection closed.");
}

// Answers once `release` is given its outcome.
QCoro::Task<JSONValue> answerWhenReleased(std::shared_ptr<RequestContinuation> release)
{
    RequestContinuation::Awaiter answer{std::move(release)};
    JSONValue result = co_await answer;
    co_return result;
}

TEST_F(RPCListen, AnAnswerThatOutlivesTheAskingChildReachesNoChildStartedAfterIt)
{
    // The handler is still at work when the child that asked ends and
    // another one starts, which numbers its own requests from the start
    // again: given the answer, it would take it for one to its own request.
    auto release = std::make_shared<RequestContinuation>();
    connection->listen([this](const JSONValue &message) { notifications.push_back(message); },
        [this, release](RPCIncomingRequest request) {
            requests.push_back(std::move(request));
            return answerWhenReleased(release);
        });
    connection->write(JSONValue::makeObject({{"method", "ask"},
        {"params", JSONValue::makeObject({{"request", JSONValue::decode(R"({"id":"call-1","method":"merge"})")}})}}));
    ASSERT_TRUE(waitUntil([&] { return requests.size() == 1; }));
    auto exiting = send("exit", JSONValue::makeObject({{"status", 0}}));
    ASSERT_TRUE(waitUntil([&] { return !exits.empty(); }));
    await(exiting);

    startAgent();
    release->resume(JSONValue::makeObject({{"merged", true}}));
    runPostedEvents();
    // The new child reads its input in order, so an answer written before
    // this request would have come back before its reply.
    EXPECT_EQ(call("echo", "after"), JSONValue("after"));
    EXPECT_EQ(repliesSeen(), 0u) << lastReply().encode();
}

TEST(RPCIncomingRequest, IsAnObjectWithAStringMethodAndANonNullId)
{
    EXPECT_TRUE(RPCIncomingRequest::from(JSONValue::decode(R"({"id":0,"method":"m"})")));
    EXPECT_FALSE(RPCIncomingRequest::from(JSONValue::decode(R"({"id":null,"method":"m"})")));
    EXPECT_FALSE(RPCIncomingRequest::from(JSONValue::decode(R"({"method":"m"})")));
    EXPECT_FALSE(RPCIncomingRequest::from(JSONValue::decode(R"({"id":1,"method":2})")));
    EXPECT_FALSE(RPCIncomingRequest::from(JSONValue::decode(R"([1])")));
}

} // namespace
} // namespace quorl::testing
