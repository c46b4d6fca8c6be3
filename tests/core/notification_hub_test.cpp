#include "core/notification_hub.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(NotificationHub, DeliversByNameToObserversInSubscriptionOrder)
{
    NotificationHub hub;
    QObject sender;
    std::vector<std::string> heard;
    auto first = hub.subscribe("A", [&](QObject *from) {
        EXPECT_EQ(from, &sender);
        heard.push_back("first");
    });
    auto second = hub.subscribe("A", [&](QObject *) { heard.push_back("second"); });
    auto other = hub.subscribe("B", [&](QObject *) { heard.push_back("other"); });
    hub.post("A", &sender);
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));
    hub.post("C", nullptr);
    EXPECT_EQ(heard.size(), 2u);
}

TEST(NotificationHub, EndsASubscriptionWithItsHandle)
{
    NotificationHub hub;
    int calls = 0;
    {
        auto subscription = hub.subscribe("A", [&](QObject *) { ++calls; });
        NotificationHub::Subscription moved = std::move(subscription);
        hub.post("A", nullptr);
    }
    hub.post("A", nullptr);
    EXPECT_EQ(calls, 1);
    auto outlives = std::make_unique<NotificationHub>()->subscribe("A", [](QObject *) {});
    outlives.cancel();
}

TEST(NotificationHub, ObserversMaySubscribeAndUnsubscribeWhilePosting)
{
    NotificationHub hub;
    std::vector<std::string> heard;
    NotificationHub::Subscription late;
    NotificationHub::Subscription second;
    auto first = hub.subscribe("A", [&](QObject *) {
        heard.push_back("first");
        second.cancel();
        if (heard.size() == 1)
            late = hub.subscribe("A", [&](QObject *) { heard.push_back("late"); });
    });
    second = hub.subscribe("A", [&](QObject *) { heard.push_back("second"); });
    hub.post("A", nullptr);
    EXPECT_EQ(heard, std::vector<std::string>{"first"});
    hub.post("A", nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "first", "late"}));
}

TEST(NotificationHub, PathNotificationsReachOnlyPathObserversWithTheirPath)
{
    NotificationHub hub;
    std::vector<std::filesystem::path> paths;
    int senderCalls = 0;
    auto byPath = hub.subscribeToPath("Files", [&](const std::filesystem::path &object) { paths.push_back(object); });
    auto bySender = hub.subscribe("Files", [&](QObject *) { ++senderCalls; });
    hub.postPath("Files", "/projects/one");
    hub.post("Files", nullptr);
    EXPECT_EQ(paths, std::vector<std::filesystem::path>{"/projects/one"});
    EXPECT_EQ(senderCalls, 1);
}

} // namespace
} // namespace quorl
