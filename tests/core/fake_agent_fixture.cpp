#include "fake_agent_fixture.h"

#include "support/test_paths.h"

#include <QCoro/QCoroTask>

#include <algorithm>
#include <csignal>
#include <fstream>

namespace quorl::testing {
namespace {

QCoro::Task<> capture(QCoro::Task<JSONValue> task, std::shared_ptr<RequestOutcome> outcome)
{
    try {
        outcome->result = co_await std::move(task);
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}

} // namespace

FakeAgentTest::FakeAgentTest() : connection(std::make_unique<RPCProcess>(clock))
{
    connection->setOnExit([this](const std::string &reason) { exits.push_back(reason); });
    connection->setOnMessage([this](const JSONValue &message) { messages.push_back(message); });
}

FakeAgentTest::~FakeAgentTest()
{
    connection->close();
    connection.reset();
    // Requests that the close failed resume on the event loop; letting them
    // finish here keeps their coroutines from outliving the test.
    waitUntil([this] {
        return std::all_of(m_sent.begin(), m_sent.end(), [](const auto &outcome) { return outcome->done; });
    });
}

std::string FakeAgentTest::python()
{
    return systemPython;
}

std::string FakeAgentTest::agentScript()
{
    return testSourcePath("fakes/fake_agent.py");
}

void FakeAgentTest::startAgent(const std::vector<std::string> &flags, const RPCConnection::Environment &environment)
{
    std::vector<std::string> arguments{agentScript()};
    arguments.insert(arguments.end(), flags.begin(), flags.end());
    connection->start(python(), arguments, environment);
}

std::shared_ptr<RequestOutcome> FakeAgentTest::send(std::string method, JSONValue params, Duration timeout,
                                                    CancellationToken cancellation)
{
    auto outcome = std::make_shared<RequestOutcome>();
    capture(connection->request(std::move(method), std::move(params), timeout, std::move(cancellation)), outcome);
    m_sent.push_back(outcome);
    return outcome;
}

void FakeAgentTest::await(const std::shared_ptr<RequestOutcome> &outcome)
{
    ASSERT_TRUE(waitUntil([&] { return outcome->done; })) << "the request never ended";
}

JSONValue FakeAgentTest::call(std::string method, JSONValue params)
{
    auto outcome = send(method, std::move(params));
    await(outcome);
    if (outcome->error)
        ADD_FAILURE() << method << " failed: " << outcome->errorText() << (exits.empty() ? "" : " after " + exits.back());
    return outcome->result.value_or(JSONValue());
}

std::string FakeAgentTest::failureOf(std::string method, JSONValue params)
{
    auto outcome = send(method, std::move(params));
    await(outcome);
    if (!outcome->error)
        ADD_FAILURE() << method << " did not fail";
    return outcome->errorText();
}

void FakeAgentTest::agentWrites(const std::string &text)
{
    connection->write(JSONValue::makeObject({{"method", "raw"}, {"params", JSONValue::makeObject({{"text", text}})}}));
}

bool FakeAgentTest::processGone(pid_t pid)
{
    if (::kill(pid, 0) != 0)
        return true;
    // A process that has ended but waits for its parent to reap it is gone.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string field;
    for (int index = 0; index < 3 && stat >> field; ++index) {
    }
    return field == "Z";
}

} // namespace quorl::testing
