#include "shell/single_instance.h"

#include "support/stale_socket.h"
#include "support/wait_until.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <future>


namespace quorl {
namespace {

namespace fs = std::filesystem;

TEST(InstanceRequestTest, RoundTripsAndRefusesWhatIsNotARequest)
{
    const InstanceRequest request{{"quorl-native-poc://chat/1", "quorl://install-pattern/x"}, "/home/me/site"};
    EXPECT_EQ(InstanceRequest::decoded(request.encoded()), request);
    EXPECT_EQ(InstanceRequest::decoded(R"({"urls":[]})"), InstanceRequest{});
    for (const char *line : {"", "[]", R"({"urls":[1]})", R"({"urls":[],"project":2})", "{"})
        EXPECT_FALSE(InstanceRequest::decoded(line)) << line;
}

TEST(SingleInstanceTest, ALaterStartHandsItsRequestToTheRunningOne)
{
    QTemporaryDir state;
    const fs::path folder(state.path().toStdString());
    SingleInstance running(folder);
    ASSERT_FALSE(SingleInstance(folder).forward({}));
    ASSERT_TRUE(running.listen());
    std::vector<InstanceRequest> received;
    QObject::connect(&running, &SingleInstance::received, [&](const InstanceRequest &request) {
        received.push_back(request);
    });
    const InstanceRequest request{{"quorl-native-poc://chat/1"}, "/home/me/site"};
    // The later start blocks on its own thread, as a second process would.
    auto forwarded = std::async(std::launch::async, [&] { return SingleInstance(folder).forward(request); });
    ASSERT_TRUE(testing::waitUntil(
        [&] { return forwarded.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_TRUE(forwarded.get());
    EXPECT_EQ(received, std::vector<InstanceRequest>{request});
}

TEST(SingleInstanceTest, AStaleSocketDoesNotStopAStart)
{
    QTemporaryDir state;
    const fs::path folder(state.path().toStdString());
    const std::string path = (folder / SingleInstance::socketName).string();
    testing::leaveStaleSocket(path);
    ASSERT_TRUE(fs::exists(path));

    SingleInstance start(folder);
    EXPECT_FALSE(start.forward({}));
    EXPECT_TRUE(start.listen()) << start.issue().toStdString();
}

} // namespace
} // namespace quorl
