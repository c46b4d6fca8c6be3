#include "shell/settings/update_controller.h"
#include "support/manual_clock.h"

#include <QCoreApplication>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using Kind = UpdateStatus::Kind;

// An update framework that records what it is asked and answers as told.
class FakeSoftwareUpdater final : public SoftwareUpdater {
public:
    struct Log {
        std::vector<std::string> calls;
        std::optional<std::string> startFailure;
        bool downloads = true;
        std::optional<Date> lastCheck;
        bool canCheck = true;
        SoftwareUpdaterDelegate *delegate = nullptr;
    };

    explicit FakeSoftwareUpdater(std::shared_ptr<Log> log) : m_log(std::move(log)) {}

    std::string name() const override { return "Fake updater"; }
    std::optional<std::string> unavailableReason() const override { return std::nullopt; }
    void setDelegate(SoftwareUpdaterDelegate *delegate) override { m_log->delegate = delegate; }
    void setAutomaticCheckInterval(std::chrono::seconds interval) override
    {
        m_log->calls.push_back("interval " + std::to_string(interval.count()));
    }
    void setAutomaticallyChecksForUpdates(bool on) override { m_log->calls.push_back(on ? "checks on" : "checks off"); }
    std::optional<std::string> start() override
    {
        m_log->calls.push_back("start");
        return m_log->startFailure;
    }
    bool automaticallyDownloadsUpdates() const override { return m_log->downloads; }
    void setAutomaticallyDownloadsUpdates(bool on) override
    {
        m_log->downloads = on;
        m_log->calls.push_back(on ? "downloads on" : "downloads off");
    }
    std::optional<Date> lastUpdateCheck() const override { return m_log->lastCheck; }
    bool canCheckForUpdates() const override { return m_log->canCheck; }
    void checkForUpdatesInBackground() override { m_log->calls.push_back("background check"); }
    void checkForUpdates() override { m_log->calls.push_back("user check"); }

private:
    std::shared_ptr<Log> m_log;
};

QVariantMap packagedInfo()
{
    return {{QString::fromLatin1(UpdateController::feedURLKey), QStringLiteral("https://example.org/appcast.xml")},
            {QString::fromLatin1(UpdateController::publicKeyKey), QStringLiteral("c2lnbmluZy1rZXk=")}};
}

class UpdateControllerTest : public ::testing::Test {
protected:
    UpdateControllerTest() : controller(std::make_unique<FakeSoftwareUpdater>(log), clock, "updates.example.org") {}

    void startPackaged() { controller.start({packagedInfo(), true}); }

    std::shared_ptr<FakeSoftwareUpdater::Log> log = std::make_shared<FakeSoftwareUpdater::Log>();
    testing::ManualClock clock;
    UpdateController controller;
};

TEST(UpdateStatusTest, EachStatusHasItsLabel)
{
    const std::vector<std::pair<UpdateStatus, std::string>> cases{
        {UpdateStatus::disabled("No feed."), "Updates disabled"},
        {UpdateStatus::of(Kind::idle), "Not checked yet"},
        {UpdateStatus::of(Kind::checking), "Checking\u2026"},
        {UpdateStatus::of(Kind::upToDate), "Up to date"},
        {UpdateStatus::of(Kind::available, "2.1"), "Version 2.1 available"},
        {UpdateStatus::of(Kind::downloading, "2.1"), "Downloading 2.1\u2026"},
        {UpdateStatus::of(Kind::ready, "2.1"), "Version 2.1 ready: installs when Quorl quits"},
        {UpdateStatus::of(Kind::failed, "The feed is unreachable."), "Could not check: The feed is unreachable."},
    };
    for (const auto &[status, label] : cases)
        EXPECT_EQ(status.label(), label);
}

TEST(UpdateDisabledReasonTest, TheBundleIsTestedBeforeTheFeedBeforeTheKey)
{
    const QString feed = QString::fromLatin1(UpdateController::feedURLKey);
    const QString key = QString::fromLatin1(UpdateController::publicKeyKey);
    const char *noBundle = "Updates need a packaged app bundle; this is a development run.";
    const char *noFeed = "This build was packaged without an update feed.";
    const char *noKey = "This build was packaged without a signing key, so it cannot verify updates.";
    struct Case {
        const char *name;
        QVariantMap info;
        bool isAppBundle;
        std::optional<std::string> reason;
    };
    QVariantMap emptyFeed = packagedInfo();
    emptyFeed[feed] = QString();
    QVariantMap numberFeed = packagedInfo();
    numberFeed[feed] = 42;
    QVariantMap noKeyInfo = packagedInfo();
    noKeyInfo.remove(key);
    QVariantMap emptyKey = packagedInfo();
    emptyKey[key] = QString();
    const std::vector<Case> cases{
        {"development run with both entries", packagedInfo(), false, std::string(noBundle)},
        {"development run with nothing", {}, false, std::string(noBundle)},
        {"no entries", {}, true, std::string(noFeed)},
        {"empty feed", emptyFeed, true, std::string(noFeed)},
        {"feed not a text", numberFeed, true, std::string(noFeed)},
        {"no key", noKeyInfo, true, std::string(noKey)},
        {"empty key", emptyKey, true, std::string(noKey)},
        {"both entries", packagedInfo(), true, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UpdateController::disabledReason(c.info, c.isAppBundle), c.reason) << c.name;
}

TEST_F(UpdateControllerTest, StartsTheFrameworkOnceAndChecksFiveSecondsLater)
{
    const Date remembered = clock.now() - std::chrono::hours(3);
    log->lastCheck = remembered;
    log->downloads = true;
    controller.setInstallsAutomatically(false);
    EXPECT_TRUE(log->calls.empty()) << "before a start only the stored value changes";
    startPackaged();
    EXPECT_EQ(log->calls, (std::vector<std::string>{"interval 1800", "checks on", "start"}));
    EXPECT_TRUE(controller.started());
    EXPECT_TRUE(controller.installsAutomatically()) << "the framework's remembered value wins";
    EXPECT_EQ(controller.lastCheck(), remembered);
    EXPECT_EQ(controller.status(), UpdateStatus::of(Kind::idle));

    startPackaged();
    clock.advance(std::chrono::milliseconds(4999));
    EXPECT_EQ(log->calls.size(), 3u);
    clock.advance(std::chrono::seconds(60));
    EXPECT_EQ(log->calls, (std::vector<std::string>{"interval 1800", "checks on", "start", "background check"}))
        << "a second start starts no second check";

    controller.setInstallsAutomatically(false);
    EXPECT_EQ(log->calls.back(), "downloads off");
    EXPECT_EQ(controller.feedURL(), "https://updates.example.org/native/appcast.xml");
    EXPECT_FALSE(controller.shouldPromptForPermissionToCheck());
}

TEST_F(UpdateControllerTest, AFrameworkThatCannotStartDisablesUpdates)
{
    log->startFailure = "the feed address is not https.";
    startPackaged();
    EXPECT_FALSE(controller.started());
    EXPECT_EQ(controller.status(), UpdateStatus::disabled("Fake updater could not start: the feed address is not https."));
    clock.advance(std::chrono::seconds(10));
    controller.checkForUpdates();
    EXPECT_EQ(log->calls, (std::vector<std::string>{"interval 1800", "checks on", "start"}));
}

TEST_F(UpdateControllerTest, TheCallbacksMoveTheStatus)
{
    struct Step {
        std::function<void(UpdateController &)> event;
        UpdateStatus status;
        bool stampsLastCheck;
    };
    const SoftwareUpdateError noUpdate{SoftwareUpdater::errorDomain, 1001, "No update."};
    const SoftwareUpdateError cancelled{SoftwareUpdater::errorDomain, 4007, "Cancelled."};
    const SoftwareUpdateError foreign1001{"NSURLErrorDomain", 1001, "The request timed out."};
    const SoftwareUpdateError foreign4007{"NSCocoaErrorDomain", 4007, "The file is damaged."};
    const auto check = [](UpdateController &c) { EXPECT_TRUE(c.mayPerformUpdateCheck()); };
    const auto finish = [](UpdateController &c) { c.didFinishUpdateCycle(std::nullopt); };
    const auto abort = [](SoftwareUpdateError error) {
        return [error](UpdateController &c) { c.didAbortWithError(error); };
    };
    const auto ready = [](UpdateController &c) { EXPECT_TRUE(c.willInstallUpdateOnQuit("2.1", [] {})); };
    struct Case {
        const char *name;
        std::vector<Step> steps;
    };
    const UpdateStatus upToDate = UpdateStatus::of(Kind::upToDate);
    const UpdateStatus checking = UpdateStatus::of(Kind::checking);
    const std::vector<Case> cases{
        {"may perform, then finished", {{check, checking, false}, {finish, upToDate, false}}},
        {"found", {{check, checking, false}, {[](UpdateController &c) { c.didFindValidUpdate("2.1"); },
                                              UpdateStatus::of(Kind::available, "2.1"), true},
                   {finish, UpdateStatus::of(Kind::available, "2.1"), false}}},
        {"not found", {{check, checking, false}, {[](UpdateController &c) { c.didNotFindUpdate(); }, upToDate, true}}},
        {"downloaded and ready",
         {{[](UpdateController &c) { c.willDownloadUpdate("2.1"); }, UpdateStatus::of(Kind::downloading, "2.1"), false},
          {ready, UpdateStatus::of(Kind::ready, "2.1"), false},
          {abort(foreign1001), UpdateStatus::of(Kind::ready, "2.1"), false},
          {finish, UpdateStatus::of(Kind::ready, "2.1"), false}}},
        {"installing", {{[](UpdateController &c) { c.willInstallUpdate("2.2"); }, UpdateStatus::of(Kind::ready, "2.2"),
                         false}}},
        {"download failed",
         {{[](UpdateController &c) {
               c.didFailToDownloadUpdate("2.1", {"NSURLErrorDomain", -1009, "The network is offline."});
           },
           UpdateStatus::of(Kind::failed, "The network is offline."), false}}},
        {"no update found abort", {{check, checking, false}, {abort(noUpdate), upToDate, true}}},
        {"cancelled abort", {{abort(cancelled), upToDate, true}}},
        {"1001 of another domain", {{abort(foreign1001), UpdateStatus::of(Kind::failed, "The request timed out."), true}}},
        {"4007 of another domain", {{abort(foreign4007), UpdateStatus::of(Kind::failed, "The file is damaged."), true}}},
    };
    for (const Case &c : cases) {
        auto caseLog = std::make_shared<FakeSoftwareUpdater::Log>();
        UpdateController updates(std::make_unique<FakeSoftwareUpdater>(caseLog), clock, "updates.example.org");
        updates.start({packagedInfo(), true});
        for (const Step &step : c.steps) {
            clock.advance(std::chrono::minutes(1));
            const std::optional<Date> before = updates.lastCheck();
            step.event(updates);
            EXPECT_EQ(updates.status(), step.status) << c.name << ": " << updates.status().label();
            EXPECT_EQ(updates.lastCheck(), step.stampsLastCheck ? std::optional<Date>(clock.now()) : before) << c.name;
        }
    }
}

TEST_F(UpdateControllerTest, CheckingInstallsAWaitingUpdateElseAsksTheFramework)
{
    controller.checkForUpdates();
    EXPECT_TRUE(log->calls.empty()) << "nothing before a start";
    startPackaged();
    log->canCheck = false;
    controller.checkForUpdates();
    EXPECT_EQ(log->calls.back(), "start");
    log->canCheck = true;
    controller.checkForUpdates();
    EXPECT_EQ(log->calls.back(), "user check");

    int installed = 0;
    controller.willInstallUpdateOnQuit("2.0", [&installed] { installed += 10; });
    controller.willInstallUpdateOnQuit("2.1", [&installed] { ++installed; });
    const std::size_t asked = log->calls.size();
    controller.checkForUpdates();
    EXPECT_EQ(installed, 1) << "the latest install action replaces the earlier one";
    EXPECT_EQ(log->calls.size(), asked);
}

// The build that ships on Linux has no framework: it says so, and never
// reaches the feed, however long it runs or however often it is asked.
TEST(ShippedUpdaterTest, ReportsDisabledAndOpensNoConnection)
{
    QTcpServer feed;
    ASSERT_TRUE(feed.listen(QHostAddress::LocalHost));
    int connections = 0;
    QObject::connect(&feed, &QTcpServer::newConnection, [&connections] { ++connections; });
    testing::ManualClock clock;
    UpdateController controller(std::make_unique<UnavailableSoftwareUpdater>(), clock,
                                "127.0.0.1:" + std::to_string(feed.serverPort()));
    for (bool packaged : {true, false})
        controller.start({packagedInfo(), packaged});
    EXPECT_EQ(controller.status(),
              UpdateStatus::disabled("This build does not update itself; update it from its source or your package manager."));
    EXPECT_EQ(controller.status().label(), "Updates disabled");
    EXPECT_FALSE(controller.started());
    clock.advance(std::chrono::hours(2));
    controller.checkForUpdates();
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    EXPECT_FALSE(feed.waitForNewConnection(50));
    EXPECT_EQ(connections, 0);
    EXPECT_EQ(clock.pendingCount(), 0u);
}

} // namespace
} // namespace quorl
