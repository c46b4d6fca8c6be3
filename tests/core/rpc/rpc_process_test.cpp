#include "core/fake_agent_fixture.h"
#include "core/rpc/rpc_request_error.h"

#include <atomic>
#include <csignal>
#include <system_error>
#include <thread>

#include <sys/wait.h>

namespace quorl::testing {
namespace {

using RPCProcessTest = FakeAgentTest;

TEST_F(RPCProcessTest, RefusesRequestsAndWritesWhileIdle)
{
    EXPECT_FALSE(connection->running());
    EXPECT_EQ(failureOf("echo"), "Provider is disconnected. Reconnect and try again.");
    try {
        connection->write(JSONValue::makeObject({{"method", "x"}}));
        FAIL() << "wrote while idle";
    } catch (const QuorlError &error) {
        EXPECT_EQ(error.message(), "Provider disconnected.");
    }
}

TEST_F(RPCProcessTest, NumbersRequestsAcrossRestartsWithoutUsingRefusedOnes)
{
    EXPECT_EQ(failureOf("id"), "Provider is disconnected. Reconnect and try again.");
    startAgent();
    EXPECT_EQ(call("id"), JSONValue(1));
    EXPECT_EQ(call("id"), JSONValue(2));
    EXPECT_EQ(call("id"), JSONValue(3));
    connection->close();
    startAgent();
    EXPECT_EQ(call("id"), JSONValue(4));
}

TEST_F(RPCProcessTest, GivesTheChildExactlyTheEnvironmentItIsGiven)
{
    const RPCConnection::Environment environment{{"LC_ALL", "C.UTF-8"}, {"QUORL_PROBE", "a b=c"}};
    startAgent({}, environment);
    JSONValue expected;
    for (const auto &[name, value] : environment)
        expected.set(name, value);
    EXPECT_EQ(call("environment"), expected);
}

TEST_F(RPCProcessTest, StartingWhileRunningChangesNothing)
{
    startAgent();
    const JSONValue pid = call("pid");
    startAgent();
    EXPECT_EQ(call("pid"), pid);
}

TEST_F(RPCProcessTest, AChildThatCannotBeLaunchedLeavesTheConnectionIdle)
{
    EXPECT_THROW(connection->start("/nonexistent/agent", {}, {}), std::system_error);
    EXPECT_FALSE(connection->running());
    EXPECT_EQ(failureOf("echo"), "Provider is disconnected. Reconnect and try again.");
    startAgent();
    EXPECT_EQ(call("echo", "up"), JSONValue("up"));
}

TEST_F(RPCProcessTest, ClosingFailsEveryWaitingRequestWithoutReportingAnExit)
{
    startAgent();
    std::vector<std::shared_ptr<RequestOutcome>> requests{send("stall"), send("stall"), send("stall")};
    connection->close();
    EXPECT_EQ(clock.pendingCount(), 1u) << "only the forced kill of the closed child is due";
    connection->close();
    for (const auto &request : requests) {
        await(request);
        EXPECT_EQ(request->errorText(), "Provider connection closed.");
    }
    EXPECT_TRUE(exits.empty());
    EXPECT_FALSE(connection->running());
}

TEST_F(RPCProcessTest, AChildThatExitsFailsTheConnectionWithItsStatus)
{
    startAgent();
    auto waiting = send("stall");
    auto exiting = send("exit", JSONValue::makeObject({{"status", 3}}));
    ASSERT_TRUE(waitUntil([&] { return !exits.empty(); }));
    EXPECT_EQ(exits, std::vector<std::string>{"Provider process exited (3). Reconnect to resume saved work."});
    for (const auto &request : {waiting, exiting}) {
        await(request);
        EXPECT_EQ(request->errorText(), "Provider connection closed.");
    }
    EXPECT_FALSE(connection->running());
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST_F(RPCProcessTest, RoutesWhatAChildWroteJustBeforeItExited)
{
    connection->start(python(), {"-c", "import sys; sys.stdout.write('{\"method\":\"bye\"}\\n')"}, {});
    ASSERT_TRUE(waitUntil([&] { return !exits.empty(); }));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0]["method"].string(), "bye");
    EXPECT_EQ(exits, std::vector<std::string>{"Provider process exited (0). Reconnect to resume saved work."});
}

TEST_F(RPCProcessTest, AnExitIsReportedThoughWhatTheChildLeftBehindFloodsItsOutput)
{
    // The child's first line, then a process of its group that keeps its
    // output open and writes lines without end, before and after the
    // child is gone.
    connection->start(python(),
                      {"-c", "import os, time\n"
                             "os.write(1, b'{\"method\":\"first\"}\\n')\n"
                             "if os.fork() == 0:\n"
                             "    while True: os.write(1, b'{\"method\":\"flood\"}\\n' * 4096)\n"
                             "time.sleep(0.3)\n"
                             "os._exit(3)\n"},
                      {});
    const pid_t group = static_cast<pid_t>(*connection->processID());
    // Should the routing of the flood hold the main thread, ending the
    // group after a while lets the test fail instead of hanging.
    std::atomic<bool> settled = false;
    std::thread watchdog([&] {
        for (int tick = 0; tick < 150 && !settled; ++tick)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        settled = true;
        ::kill(-group, SIGKILL);
    });
    const bool exited = waitUntil([&] { return !exits.empty(); }, std::chrono::seconds(30));
    const bool beforeTheWatchdog = !settled.exchange(true);
    watchdog.join();
    ASSERT_TRUE(exited);
    EXPECT_TRUE(beforeTheWatchdog) << "the exit waited for the flood to end";
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0]["method"].string(), "first");
    EXPECT_EQ(exits, std::vector<std::string>{"Provider process exited (3). Reconnect to resume saved work."});
}

TEST_F(RPCProcessTest, IgnoresTheExitOfAChildClosedBeforeARestart)
{
    startAgent();
    const pid_t first = static_cast<pid_t>(*call("pid").integer());
    connection->close();
    startAgent();
    ASSERT_TRUE(waitUntil([&] { return processGone(first); }));
    // The old child's exit notice is handled on the event loop; an echo
    // round trip lets it run before checking.
    EXPECT_EQ(call("echo", 1), JSONValue(1));
    EXPECT_TRUE(exits.empty());
    EXPECT_TRUE(connection->running());
}

TEST_F(RPCProcessTest, RoutesNothingMoreFromAClosedChild)
{
    startAgent({"--chatter", "--ignore-term"});
    ASSERT_TRUE(waitUntil([&] { return !messages.empty(); }));
    connection->close();
    messages.clear();
    startAgent();
    for (int round = 0; round < 5; ++round)
        EXPECT_EQ(call("echo", round), JSONValue(round));
    EXPECT_TRUE(messages.empty());
    clock.advance(RPCProcess::terminationGrace);
}

TEST_F(RPCProcessTest, KillsAChildThatIgnoresTerminationTwoSecondsAfterClose)
{
    startAgent({"--ignore-term"});
    const pid_t pid = static_cast<pid_t>(*call("pid").integer());
    connection->close();
    clock.advance(std::chrono::milliseconds(1999));
    EXPECT_FALSE(processGone(pid));
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(waitUntil([&] { return processGone(pid); }));
    EXPECT_TRUE(exits.empty());
}

TEST_F(RPCProcessTest, SendsNothingMoreToAChildThatEndsWithinTheGrace)
{
    startAgent();
    const pid_t pid = static_cast<pid_t>(*call("pid").integer());
    connection->close();
    ASSERT_EQ(clock.pendingCount(), 1u);
    ASSERT_TRUE(waitUntil([&] { return processGone(pid) && clock.pendingCount() == 0; }))
        << "the forced kill was not called off when the child ended";
}

TEST_F(RPCProcessTest, ClosingEndsTheChildsWholeProcessGroup)
{
    startAgent();
    const pid_t helper = static_cast<pid_t>(*call("helper").integer());
    EXPECT_FALSE(processGone(helper));
    connection->close();
    EXPECT_TRUE(waitUntil([&] { return processGone(helper); }));
}

// The child ends on the termination at once, but a helper of its group
// that ignores it is still there when the grace runs out, whether the
// connection waits for that or goes before.
TEST_F(RPCProcessTest, KillsWhatIsLeftOfTheGroupOnceTheGraceRunsOutThoughTheChildEndedFirst)
{
    struct Case {
        const char *name;
        bool connectionGoes;
    };
    for (const Case &test : {Case{"the grace passes", false}, Case{"the connection goes in the grace", true}}) {
        SCOPED_TRACE(test.name);
        startAgent();
        const pid_t pid = static_cast<pid_t>(*call("pid").integer());
        const pid_t helper
            = static_cast<pid_t>(*call("helper", JSONValue::makeObject({{"ignore_term", true}})).integer());
        connection->close();
        ASSERT_TRUE(waitUntil([&] { return processGone(pid); }));
        runPostedEvents();
        EXPECT_FALSE(processGone(helper));
        if (test.connectionGoes) {
            connection = std::make_unique<RPCProcess>(clock);
        } else {
            clock.advance(RPCProcess::terminationGrace);
        }
        EXPECT_TRUE(waitUntil([&] { return processGone(helper); }, std::chrono::seconds(5)));
        ::kill(helper, SIGKILL);
    }
}

// At the program's end no timer fires any more and no reaper thread
// outlives it: what close() left ending is waited for and killed at once.
// endClosed blocks until the child is gone, so a wait past the end of a
// child, or one that never kills, keeps the test from ending.
TEST_F(RPCProcessTest, EndingAClosedConnectionLeavesNothingOfItsChildRunning)
{
    struct Case {
        const char *name;
        std::vector<std::string> flags;
        // Whether the child is still there when endClosed is called.
        bool outlivesClose;
        std::chrono::steady_clock::time_point deadline;
    };
    // One deadline no run of the test reaches, and one already passed.
    const std::vector<Case> cases{
        {"a child that ends on termination", {}, false, std::chrono::steady_clock::now() + std::chrono::hours(1)},
        {"a child that ignores termination", {"--ignore-term"}, true, std::chrono::steady_clock::time_point{}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        startAgent(test.flags);
        const pid_t pid = static_cast<pid_t>(*call("pid").integer());
        const pid_t helper = static_cast<pid_t>(*call("helper").integer());
        connection->close();
        if (test.outlivesClose)
            EXPECT_FALSE(processGone(pid));
        connection->endClosed(test.deadline);
        // Reaped, so its pid is free: nothing waits for it any more.
        errno = 0;
        EXPECT_EQ(::kill(pid, 0), -1);
        EXPECT_EQ(errno, ESRCH);
        EXPECT_TRUE(waitUntil([&] { return processGone(helper); }));
        int status = 0;
        EXPECT_EQ(::waitpid(pid, &status, WNOHANG), -1) << "the child was left to be reaped later";
    }
}

TEST_F(RPCProcessTest, CancellingARequestFailsItWithoutTellingTheAgent)
{
    startAgent();
    CancellationSource source;
    auto request = send("stall", nullptr, RPCConnection::defaultTimeout, source.token());
    source.cancel();
    await(request);
    EXPECT_THROW(std::rethrow_exception(request->error), CancellationError);
    EXPECT_EQ(clock.pendingCount(), 0u);
    agentWrites("{\"id\":1,\"result\":\"late\"}\n");
    EXPECT_EQ(call("echo", 2), JSONValue(2));
    EXPECT_TRUE(exits.empty());
}

TEST_F(RPCProcessTest, ARequestFromACancelledTaskIsStillWrittenThenFails)
{
    startAgent();
    CancellationSource source;
    source.cancel();
    auto request = send("raw", JSONValue::makeObject({{"text", "{\"method\":\"written\"}\n"}}),
                        RPCConnection::defaultTimeout, source.token());
    await(request);
    EXPECT_THROW(std::rethrow_exception(request->error), CancellationError);
    ASSERT_TRUE(waitUntil([&] { return messages.size() == 1; }));
    EXPECT_EQ(messages[0]["method"].string(), "written");
}

TEST_F(RPCProcessTest, DestroyingTheConnectionFailsWaitingRequests)
{
    startAgent();
    auto request = send("stall");
    connection.reset();
    await(request);
    EXPECT_EQ(request->errorText(), "Provider connection closed.");
    connection = std::make_unique<RPCProcess>(clock);
}

// A child that ends by itself, as one killed from outside does, takes what
// it started in its group with it before its end is told: the connection
// started again from the exit handler never runs beside what is left of
// the old one. A helper that ignores the termination is killed once the
// grace runs out, and the end is told only then.
TEST_F(RPCProcessTest, AChildThatEndsByItselfEndsItsGroupBeforeItsExitIsTold)
{
    struct Case {
        const char *name;
        bool helperIgnoresTermination;
    };
    for (const Case &test : {Case{"a helper that ends on termination", false},
                             Case{"a helper that ignores termination", true}}) {
        SCOPED_TRACE(test.name);
        exits.clear();
        startAgent();
        const pid_t pid = static_cast<pid_t>(*call("pid").integer());
        const pid_t helper = static_cast<pid_t>(
            *call("helper", JSONValue::makeObject({{"ignore_term", test.helperIgnoresTermination}})).integer());
        std::optional<bool> helperGoneAtTheExit;
        connection->setOnExit([&](const std::string &reason) {
            exits.push_back(reason);
            helperGoneAtTheExit = processGone(helper);
        });
        auto exiting = send("exit", JSONValue::makeObject({{"status", 3}}));
        if (test.helperIgnoresTermination) {
            ASSERT_TRUE(waitUntil([&] { return processGone(pid); }));
            runPostedEvents();
            EXPECT_TRUE(exits.empty());
            EXPECT_FALSE(processGone(helper));
            clock.advance(RPCProcess::terminationGrace);
        }
        ASSERT_TRUE(waitUntil([&] { return !exits.empty(); }));
        EXPECT_EQ(exits, std::vector<std::string>{"Provider process exited (3). Reconnect to resume saved work."});
        if (!test.helperIgnoresTermination)
            EXPECT_EQ(helperGoneAtTheExit, true);
        EXPECT_TRUE(waitUntil([&] { return processGone(helper); }));
        EXPECT_EQ(clock.pendingCount(), 0u);
        await(exiting);
        ::kill(helper, SIGKILL);
    }
}

} // namespace
} // namespace quorl::testing
