#include "record/project_store.h"
#include "record/setup/environment.h"
#include "record/setup/service.h"
#include "record/types/role_conversation.h"
#include "record_test_support.h"
#include "record_testing.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace std::chrono_literals;
using namespace testing;

class ServiceOperations : public StoreFixture {
protected:
    Service registered(const std::string &name, const std::string &cwd,
                       const std::optional<QUuid> &environmentID = std::nullopt)
    {
        clock.advance(1s);
        return runTask(store->registerService(Service(conversationID, environmentID, name, "npm run dev", cwd,
                                                      "3000", std::nullopt, std::nullopt, std::nullopt,
                                                      std::nullopt, unstamped, std::nullopt)));
    }

    std::vector<QUuid> idsOf(const std::vector<Service> &services)
    {
        std::vector<QUuid> ids;
        for (const Service &service : services)
            ids.push_back(service.id);
        return ids;
    }

    QUuid conversationID = runTask(store->insert(RoleConversation(ConversationRole::developer, std::nullopt,
                                                                  std::nullopt, Provider::codex, std::nullopt,
                                                                  clock.now())))
                               .id;
};

TEST_F(ServiceOperations, RegisteringStartsNowWhateverTheCallerSaid)
{
    Service service(std::nullopt, std::nullopt, "web", "npm run dev", "/p/a", std::nullopt, std::nullopt, 77,
                    std::nullopt, std::nullopt, at("2001-01-01T00:00:00.000Z"), at("2001-01-02T00:00:00.000Z"));
    const Service stored = runTask(store->registerService(service));
    EXPECT_EQ(stored.startedAt, store->now());
    EXPECT_FALSE(stored.stoppedAt.has_value());
    EXPECT_EQ(stored.pid, 77);
    EXPECT_TRUE(stored.isRunning());
}

TEST_F(ServiceOperations, RegisteringTheSameServiceAgainStopsTheEarlierOne)
{
    const Service first = registered("web", "/p/a");
    const Service elsewhere = registered("web", "/p/b");
    const Service second = registered("web", "/p/a");
    const Service earlier = *runTask(store->fetch<Service>(first.id));
    EXPECT_EQ(earlier.stoppedAt, second.startedAt);
    EXPECT_TRUE(runTask(store->fetch<Service>(elsewhere.id))->isRunning());
    EXPECT_EQ(idsOf(runTask(store->runningServices())), (std::vector<QUuid>{elsewhere.id, second.id}));
}

TEST_F(ServiceOperations, AFailedRegistrationLeavesTheEarlierServiceRunning)
{
    const Service first = registered("web", "/p/a");
    Service broken = first;
    broken.id = QUuid::createUuid();
    broken.ports = "web";
    EXPECT_EQ(failureOf([&] { runTask(store->registerService(broken)); }),
              "A service's ports name port numbers, such as 3000 or 3000-3009.");
    EXPECT_TRUE(runTask(store->fetch<Service>(first.id))->isRunning());
    EXPECT_EQ(runTask(store->fetch<Service>(broken.id, true)), std::nullopt);
}

TEST_F(ServiceOperations, StartedRecordsThePidAndKeepsALogPathNotGiven)
{
    const Service service = registered("web", "/p/a");
    runTask(store->serviceStarted(service.id, 4242, std::string("/p/a/web.log")));
    const Service again = runTask(store->serviceStarted(service.id, 4343, std::nullopt));
    EXPECT_EQ(again.pid, 4343);
    EXPECT_EQ(again.logPath, "/p/a/web.log");
    EXPECT_EQ(failureOf([&] { runTask(store->serviceStarted(service.id, 0, std::nullopt)); }),
              "A service's pid is positive.");
    EXPECT_EQ(runTask(store->fetch<Service>(service.id))->pid, 4343);
    runTask(store->stopService(service.id));
    EXPECT_EQ(failureOf([&] { runTask(store->serviceStarted(service.id, 5000, std::nullopt)); }),
              "Service \u2018web\u2019 was already stopped.");
    const QUuid missing = QUuid::createUuid();
    EXPECT_EQ(failureOf([&] { runTask(store->serviceStarted(missing, 5000, std::nullopt)); }),
              "No live services row " + missing.toString(QUuid::WithoutBraces).toUpper().toStdString() + ".");
}

TEST_F(ServiceOperations, StoppingTwiceWritesOnce)
{
    const Service service = registered("web", "/p/a");
    clock.advance(1s);
    const Service stopped = runTask(store->stopService(service.id));
    EXPECT_EQ(stopped.stoppedAt, store->now());
    EXPECT_FALSE(stopped.isRunning());
    clock.advance(1s);
    EXPECT_EQ(runTask(store->stopService(service.id)), stopped);
    EXPECT_EQ(runTask(store->fetch<Service>(service.id)), stopped);
    EXPECT_TRUE(runTask(store->runningServices()).empty());
}

TEST_F(ServiceOperations, RunningInAnEnvironmentMatchesItsIdOrAFolderUnderItsPath)
{
    const QUuid environmentID =
        runTask(store->insert(Environment(1, EnvironmentMode::worktree, "/w/env1", std::nullopt, std::nullopt,
                                          std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                          std::nullopt, std::nullopt, std::nullopt, EnvironmentStatus::up)))
            .id;
    const Service root = registered("web", "/w/env1");
    const Service inside = registered("api", "/w/env1/app");
    const Service neighbour = registered("db", "/w/env10");
    const Service byID = registered("worker", "/elsewhere", environmentID);
    const Service stopped = registered("docs", "/w/env1/docs");
    runTask(store->stopService(stopped.id));
    const Service deleted = registered("mail", "/w/env1/mail");
    runTask(store->remove<Service>(deleted.id));
    EXPECT_EQ(idsOf(runTask(store->runningServices(environmentID, "/w/env1"))),
              (std::vector<QUuid>{root.id, inside.id, byID.id}));
    EXPECT_EQ(idsOf(runTask(store->runningServices(QUuid::createUuid(), "/w/env10"))),
              (std::vector<QUuid>{neighbour.id}));
}

TEST_F(ServiceOperations, AConversationsServicesIncludeStoppedOnes)
{
    const Service first = registered("web", "/p/a");
    const Service second = registered("web", "/p/a");
    Service someoneElses(std::nullopt, std::nullopt, "db", "postgres", "/p/a", std::nullopt, std::nullopt,
                         std::nullopt, std::nullopt, std::nullopt, unstamped, std::nullopt);
    runTask(store->registerService(someoneElses));
    EXPECT_EQ(idsOf(runTask(store->services(conversationID))), (std::vector<QUuid>{first.id, second.id}));
}

} // namespace
} // namespace quorl
