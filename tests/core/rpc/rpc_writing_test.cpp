#include "core/fake_agent_fixture.h"

#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <thread>

namespace quorl::testing {
namespace {

using RPCWriting = FakeAgentTest;

TEST_F(RPCWriting, KeepsManyLargeMessagesWholeAndInOrder)
{
    startAgent();
    std::vector<std::shared_ptr<RequestOutcome>> requests;
    for (int index = 0; index < 40; ++index)
        requests.push_back(send("echo", std::string(static_cast<std::size_t>(index) * 9000 + 1, 'a' + index % 26)));
    for (std::size_t index = 0; index < requests.size(); ++index) {
        await(requests[index]);
        ASSERT_TRUE(requests[index]->result) << requests[index]->errorText();
        EXPECT_EQ(requests[index]->result->string()->size(), index * 9000 + 1);
    }
    EXPECT_TRUE(exits.empty());
}

TEST_F(RPCWriting, AChildThatStopsReadingDoesNotBlockTheMainThread)
{
    startAgent();
    const pid_t pid = static_cast<pid_t>(*call("pid").integer());
    ASSERT_EQ(call("stop_reading"), JSONValue(true));

    // Should sending ever block on the full pipe, killing the child after a
    // minute ends the write so the test fails instead of hanging.
    std::atomic<bool> sent = false;
    std::thread watchdog([&] {
        for (int tick = 0; tick < 600 && !sent; ++tick)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!sent)
            ::kill(pid, SIGKILL);
    });
    bool fired = false;
    QTimer::singleShot(20, [&] { fired = true; });
    auto request = send("echo", std::string(9 * 1024 * 1024, 'q'), std::chrono::seconds(5));
    connection->write(JSONValue::makeObject({{"method", "more"}, {"params", std::string(1024 * 1024, 'r')}}));
    const bool killed = processGone(pid);
    sent = true;
    watchdog.join();
    ASSERT_FALSE(killed) << "sending waited for the child";

    QElapsedTimer elapsed;
    elapsed.start();
    ASSERT_TRUE(waitUntil([&] { return fired; }, std::chrono::seconds(5)));
    EXPECT_LT(elapsed.elapsed(), 3000) << "the main thread's timer came late";

    clock.advance(std::chrono::seconds(5));
    await(request);
    EXPECT_EQ(request->errorText(), "Timed out waiting for echo.");

    elapsed.restart();
    connection->close();
    EXPECT_LT(elapsed.elapsed(), 1000) << "closing waited for the writer";
}

TEST_F(RPCWriting, WritingToAChildThatClosedItsInputFailsTheRequestNotTheApplication)
{
    const auto previous = std::signal(SIGPIPE, SIG_DFL);
    startAgent();
    ASSERT_EQ(call("close_input"), JSONValue(true));
    auto request = send("echo", 1);
    await(request);
    std::signal(SIGPIPE, previous);
    EXPECT_EQ(request->errorText().rfind("Cannot write to the provider", 0), 0u) << request->errorText();
    EXPECT_TRUE(connection->running());
    EXPECT_TRUE(exits.empty());
}

} // namespace
} // namespace quorl::testing
