#pragma once

#include "core/quorl_error.h"
#include "core/rpc/rpc_process.h"
#include "support/json_value_printer.h"
#include "support/manual_clock.h"
#include "support/wait_until.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quorl::testing {

// The outcome of one request, filled in when the request ends.
struct RequestOutcome {
    bool done = false;
    std::optional<JSONValue> result;
    std::exception_ptr error;

    std::string errorText() const { return error ? errorDescription(error) : std::string(); }
};

// A connection to tests/fakes/fake_agent.py on a manual clock, with what
// it reports recorded for the test to read.
class FakeAgentTest : public ::testing::Test {
protected:
    FakeAgentTest();
    ~FakeAgentTest() override;

    static std::string python();
    static std::string agentScript();
    void startAgent(const std::vector<std::string> &flags = {}, const RPCConnection::Environment &environment = {});

    // Starts a request without waiting; the outcome fills in as it ends.
    std::shared_ptr<RequestOutcome> send(std::string method, JSONValue params = nullptr,
                                         Duration timeout = RPCConnection::defaultTimeout,
                                         CancellationToken cancellation = {});
    // Waits for an outcome in real time; fails the test when none comes.
    static void await(const std::shared_ptr<RequestOutcome> &outcome);
    JSONValue call(std::string method, JSONValue params = nullptr);
    std::string failureOf(std::string method, JSONValue params = nullptr);
    // Makes the agent write `text` to its output as it stands.
    void agentWrites(const std::string &text);

    static bool processGone(pid_t pid);

    ManualClock clock;
    std::unique_ptr<RPCProcess> connection;
    std::vector<std::string> exits;
    std::vector<JSONValue> messages;

private:
    std::vector<std::shared_ptr<RequestOutcome>> m_sent;
};

} // namespace quorl::testing
