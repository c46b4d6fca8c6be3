#include "platform/browsers/browser_opener.h"
#include "core/processes/serial_executor.h"
#include "support/views/browser_catalog_fixture.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace quorl {
namespace {

class BrowserOpenerTest : public ::testing::Test {
protected:
    // A desktop with no applications at all.
    testing::BrowserCatalogFixture browsers{BrowserScan{}};
    testing::RecordingBrowserDesktop &desktop = browsers.desktop;
    BrowserOpener &opener = browsers.opener;
    const QUrl link{QStringLiteral("https://example.com/a b?q=1#top")};
};

TEST_F(BrowserOpenerTest, ALinkWithoutAChoiceGoesToTheDesktopsDefaultHandler)
{
    opener.openOrAlert(link, std::nullopt);
    EXPECT_EQ(desktop.defaults, std::vector<QUrl>{link});
    testing::runPostedEvents();
    EXPECT_TRUE(desktop.alerts.empty());
}

TEST_F(BrowserOpenerTest, AFailedOpeningIsShownInAnAlertNamingTheChoice)
{
    desktop.accepts = false;
    opener.openOrAlert(link, std::nullopt);
    opener.openOrAlert(link, BrowserChoice{"com.apple.Safari", "Personal"});
    ASSERT_TRUE(testing::waitUntil([&] { return desktop.alerts.size() == 2; }));
    const std::string text = "https://example.com/a%20b?q=1#top";
    EXPECT_EQ(desktop.alerts[0], (BrowserOpenFailure{"Couldn’t open the link in Default browser",
                                                     "The system could not open " + text + ".", text}));
    EXPECT_EQ(desktop.alerts[1],
              (BrowserOpenFailure{"Couldn’t open the link in com.apple.Safari · Personal",
                                  "The browser chosen for this link (com.apple.Safari) is not on this computer.", text}));
    EXPECT_EQ(desktop.alerts[1].informativeText(),
              "The browser chosen for this link (com.apple.Safari) is not on this computer.\n\n" + text);
}


// An opener that goes while the chosen browser is sought alerts nobody when
// that fails.
TEST_F(BrowserOpenerTest, AFailedOpeningWhoseOpenerWentMeanwhileAlertsNobody)
{
    auto going = std::make_unique<BrowserOpener>(browsers.catalog, BrowserPlaces{}, &desktop);
    going->openOrAlert(link, BrowserChoice{"com.apple.Safari", "Personal"});
    going.reset();
    ASSERT_TRUE(SerialExecutor::finishJobsInFlight(std::chrono::seconds(10)));
    QCoreApplication::processEvents();
    EXPECT_TRUE(desktop.alerts.empty());
}

// The desktop refuses a link without a choice after the opener went.
TEST_F(BrowserOpenerTest, ADefaultHandlerThatRefusesAfterItsOpenerWentAlertsNobody)
{
    desktop.accepts = false;
    auto going = std::make_unique<BrowserOpener>(browsers.catalog, BrowserPlaces{}, &desktop);
    going->openOrAlert(link, std::nullopt);
    going.reset();
    testing::runPostedEvents();
    EXPECT_EQ(desktop.defaults, std::vector<QUrl>{link});
    EXPECT_TRUE(desktop.alerts.empty());
}
} // namespace
} // namespace quorl
