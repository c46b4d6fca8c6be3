#include "app/browser_routes.h"

#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "app_model_fixture.h"
#include "core/notification_hub.h"
#include "record/project_store.h"
#include "record/setup/surface.h"
#include "support/run_task.h"
#include "support/wait_until.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using Choice = std::optional<BrowserChoice>;

Surface surface(const std::string &target, std::optional<std::string> browser,
                std::optional<std::string> profile = std::nullopt)
{
    return Surface("Site", SurfaceKind::browser, target, 1, std::nullopt, std::nullopt, false, std::move(browser),
                   std::move(profile));
}

class BrowserRoutesTest : public ::testing::Test {
protected:
    QTemporaryDir directory;
    fs::path root = fs::path(directory.path().toStdString());
    NotificationHub hub;
    std::vector<std::pair<QUrl, std::optional<BrowserChoice>>> opened;
    BrowserRoutes routes{[this](const QUrl &link, const Choice &choice) { opened.emplace_back(link, choice); }};

    std::shared_ptr<ProjectStore> record(const std::string &name, const std::vector<Surface> &surfaces)
    {
        fs::create_directories(root / name);
        auto store = ProjectStore::open(root / name, root / "state", hub);
        for (const Surface &item : surfaces)
            testing::runTask(store->insert(item));
        return store;
    }
    Choice choiceFor(const std::string &link) { return testing::runTask(routes.choice(QUrl(QString::fromStdString(link)))); }
};

TEST_F(BrowserRoutesTest, TheSurfaceWhoseAddressCoversTheLinkBestChoosesItsBrowser)
{
    auto first = record("first", {
        surface("https://app.test", "none"),
        surface("https://app.test/", "slash"),
        surface("https://app.test/docs", "docs", "Work"),
        surface("  http://app.test:8080/x \n", "padded"),
        surface("https://only.test", "none"),
        surface("https://only.test/", "slash"),
        surface("https://tie.test/p", "first"),
        surface("https://tie.test/p", "second"),
        surface("https://nobrowser.test/", std::nullopt),
        surface("https://nobrowser.test", "fallback"),
        surface("https://trail.test/docs/", "trail"),
        surface("https://port.test:443/", "explicit443"),
        surface("http://plain.test:80", "explicit80"),
        surface("http://tls.test", "http"),
        surface("not a url", "broken"),
    });
    auto second = record("second", {surface("https://LocalHost:3000/App", "second", "P"),
                                    surface("https://deleted.test/", "deleted")});
    const auto deleted = testing::runTask(second->list<Surface>()).back();
    testing::runTask(second->remove<Surface>(deleted.id));
    routes.registerStore(first);
    routes.registerStore(second);

    const std::vector<std::pair<std::string, Choice>> cases{
        {"https://app.test/docs/intro", BrowserChoice{"docs", "Work"}},
        {"https://app.test/docsite", BrowserChoice{"docs", "Work"}},
        {"https://app.test/blog", BrowserChoice{"slash", std::nullopt}},
        {"https://APP.Test/docs", BrowserChoice{"docs", "Work"}},
        {"HTTPS://app.test/docs", BrowserChoice{"docs", "Work"}},
        {"https://app.test:443/docs", BrowserChoice{"docs", "Work"}},
        {"https://app.test:8443/docs", std::nullopt},
        {"http://app.test/docs", std::nullopt},
        {"http://app.test:8080/x/y?q=1#f", BrowserChoice{"padded", std::nullopt}},
        {"https://only.test/x", BrowserChoice{"slash", std::nullopt}},
        {"https://tie.test/p/q", BrowserChoice{"first", std::nullopt}},
        {"https://nobrowser.test/x", BrowserChoice{"fallback", std::nullopt}},
        {"https://trail.test/docs", std::nullopt},
        {"https://trail.test/docs/a", BrowserChoice{"trail", std::nullopt}},
        {"https://port.test/", BrowserChoice{"explicit443", std::nullopt}},
        {"http://plain.test/", BrowserChoice{"explicit80", std::nullopt}},
        {"https://tls.test/", std::nullopt},
        {"https://localhost:3000/Apple", BrowserChoice{"second", "P"}},
        {"https://localhost:3000/app", std::nullopt},
        {"https://deleted.test/", std::nullopt},
        {"mailto:someone@app.test", std::nullopt},
        {"file:///etc/hosts", std::nullopt},
    };
    for (const auto &[link, choice] : cases)
        EXPECT_EQ(choiceFor(link), choice) << link;
}

TEST_F(BrowserRoutesTest, RoutesThroughAStoreOnlyWhileSomethingHoldsIt)
{
    EXPECT_EQ(choiceFor("https://app.test/"), std::nullopt);
    auto store = record("project", {surface("https://app.test", "firefox.desktop")});
    routes.registerStore(store);
    // The project closes, but a window still holds its record.
    routes.registerStore(nullptr);
    EXPECT_EQ(choiceFor("https://app.test/"), (BrowserChoice{"firefox.desktop", std::nullopt}));
    store.reset();
    EXPECT_EQ(choiceFor("https://app.test/"), std::nullopt);
}

TEST_F(BrowserRoutesTest, OpensEveryLinkWithItsRouteOrNone)
{
    auto store = record("project", {surface("https://app.test", "firefox.desktop", "work")});
    routes.registerStore(store);
    routes.open(QUrl(QStringLiteral("https://app.test/a")));
    routes.open(QUrl(QStringLiteral("mailto:someone@app.test")));
    ASSERT_TRUE(testing::waitUntil([&] { return opened.size() == 2; }));
    EXPECT_EQ(opened[0], std::pair(QUrl(QStringLiteral("https://app.test/a")), Choice(BrowserChoice{"firefox.desktop", "work"})));
    EXPECT_EQ(opened[1], std::pair(QUrl(QStringLiteral("mailto:someone@app.test")), Choice()));
}

class SessionRoutesTest : public ::testing::Test, protected testing::AppModelFixture {};

TEST_F(SessionRoutesTest, AnOpenProjectsRecordRoutesLinks)
{
    auto root = makeRoot();
    AppModel *session = root->openSession(makeProject("site"));
    ASSERT_TRUE(session);
    testing::runTask(session->recordSettled());
    ASSERT_TRUE(session->record());
    testing::runTask(session->record()->insert(surface("https://app.test", "firefox.desktop", "work")));
    EXPECT_EQ(testing::runTask(root->shared().browserRoutes->choice(QUrl(QStringLiteral("https://app.test/a")))),
              (BrowserChoice{"firefox.desktop", "work"}));
}

} // namespace
} // namespace quorl
