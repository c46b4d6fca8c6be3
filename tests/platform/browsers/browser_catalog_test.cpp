#include "platform/browsers/browser_catalog.h"
#include "core/processes/serial_executor.h"
#include "support/manual_clock.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <condition_variable>
#include <mutex>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace std::chrono_literals;

InstalledBrowser browser(std::string id, std::string name, std::vector<BrowserProfile> profiles = {})
{
    InstalledBrowser made;
    made.bundleID = std::move(id);
    made.name = std::move(name);
    made.family.kind = BrowserFamily::Kind::chromium;
    made.profiles = std::move(profiles);
    return made;
}

// A discovery the test holds until it lets it finish; it counts its runs
// and remembers what it was asked to read.
class HeldDiscovery {
public:
    BrowserScan scan;

    BrowserCatalog::Discovery function()
    {
        return [this](const std::set<std::string> &reading) {
            std::unique_lock lock(m_mutex);
            ++m_started;
            m_reading.push_back(reading);
            m_wake.wait(lock, [this] { return m_released > 0 || m_open; });
            if (!m_open)
                --m_released;
            return scan;
        };
    }
    void releaseOne()
    {
        std::lock_guard lock(m_mutex);
        ++m_released;
        m_wake.notify_all();
    }
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_wake.notify_all();
    }
    int started()
    {
        std::lock_guard lock(m_mutex);
        return m_started;
    }
    std::vector<std::set<std::string>> reading()
    {
        std::lock_guard lock(m_mutex);
        return m_reading;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_started = 0;
    int m_released = 0;
    bool m_open = false;
    std::vector<std::set<std::string>> m_reading;
};

class BrowserCatalogTest : public ::testing::Test {
protected:
    QTemporaryDir directory;
    std::filesystem::path defaults = std::filesystem::path(directory.path().toStdString()) / "Quorl.conf";
    testing::ManualClock clock;
    HeldDiscovery discovery;

    std::unique_ptr<BrowserCatalog> settled()
    {
        discovery.open();
        auto catalog = std::make_unique<BrowserCatalog>(clock, defaults, discovery.function());
        EXPECT_TRUE(testing::waitUntil([&] { return !catalog->refreshing(); }));
        return catalog;
    }
    void settle(BrowserCatalog &catalog) { EXPECT_TRUE(testing::waitUntil([&] { return !catalog.refreshing(); })); }
};

TEST_F(BrowserCatalogTest, RefreshesOnCreationAndThenAtMostOnceInFiveSecondsUnlessForced)
{
    discovery.scan.browsers = {browser("firefox.desktop", "Firefox")};
    auto catalog = settled();
    EXPECT_EQ(discovery.started(), 1);
    EXPECT_EQ(catalog->browsers(), discovery.scan.browsers);

    clock.advance(5s);
    catalog->refresh(false);
    catalog->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_FALSE(catalog->refreshing());
    catalog->refresh(true);
    settle(*catalog);
    EXPECT_EQ(discovery.started(), 2);

    clock.advance(5001ms);
    catalog->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(catalog->refreshing());
    catalog->applicationStateChanged(Qt::ApplicationActive);
    settle(*catalog);
    EXPECT_EQ(discovery.started(), 3);
}

TEST_F(BrowserCatalogTest, ForcedRequestsDuringARefreshGiveExactlyOneMore)
{
    BrowserCatalog catalog(clock, defaults, discovery.function());
    ASSERT_TRUE(testing::waitUntil([&] { return discovery.started() == 1; }));
    catalog.refresh(true);
    catalog.refresh(false);
    catalog.refresh(true);
    catalog.refresh(true);
    discovery.releaseOne();
    ASSERT_TRUE(testing::waitUntil([&] { return discovery.started() == 2; }));
    EXPECT_TRUE(catalog.refreshing());
    discovery.releaseOne();
    settle(catalog);
    EXPECT_EQ(discovery.started(), 2);

    BrowserCatalog unforced(clock, defaults, discovery.function());
    unforced.refresh(false);
    unforced.refresh(false);
    discovery.open();
    settle(unforced);
    EXPECT_EQ(discovery.started(), 3);
}

TEST_F(BrowserCatalogTest, LabelsEveryChoiceWithTheBestNameItHas)
{
    discovery.scan.browsers = {browser("google-chrome.desktop", "Google Chrome", {{"Profile 1", "Work"}}),
                               browser("firefox.desktop", "Firefox")};
    discovery.scan.entryNames = {{"google-chrome.desktop", "Google Chrome"},
                                 {"firefox.desktop", "Firefox"},
                                 {"org.gnome.Epiphany.desktop", "Web"}};
    discovery.scan.defaultBrowser = "firefox.desktop";
    auto catalog = settled();

    using Choice = std::optional<BrowserChoice>;
    const std::vector<std::pair<Choice, std::string>> cases{
        {std::nullopt, "Default browser (Firefox)"},
        {BrowserChoice{"google-chrome.desktop", std::nullopt}, "Google Chrome"},
        {BrowserChoice{"google-chrome.desktop", "Profile 1"}, "Google Chrome · Work"},
        {BrowserChoice{"google-chrome.desktop", "profile 1"}, "Google Chrome · profile 1"},
        {BrowserChoice{"google-chrome.desktop", ""}, "Google Chrome · "},
        {BrowserChoice{"com.google.Chrome", "Profile 1"}, "Google Chrome · Work"},
        {BrowserChoice{"org.gnome.Epiphany.desktop", "Default"}, "Web · Default"},
        {BrowserChoice{"com.apple.Safari", std::nullopt}, "com.apple.Safari"},
        {BrowserChoice{"missing.desktop", "P"}, "missing.desktop · P"},
    };
    for (const auto &[choice, label] : cases)
        EXPECT_EQ(catalog->label(choice), label) << label;

    discovery.scan.defaultBrowser = "org.gnome.Epiphany.desktop";
    catalog->refresh(true);
    settle(*catalog);
    EXPECT_EQ(catalog->label(std::nullopt), "Default browser");
}

TEST_F(BrowserCatalogTest, ResolvesMacIdsToTheFirstInstalledDesktopIdWithoutRewritingTheRest)
{
    discovery.scan.browsers = {browser("com.google.Chrome.desktop", "Google Chrome")};
    discovery.scan.entryNames = {{"com.google.Chrome.desktop", "Google Chrome"}, {"firefox-esr.desktop", "Firefox ESR"}};
    auto catalog = settled();
    const std::vector<std::pair<BrowserChoice, BrowserChoice>> cases{
        {{"com.google.Chrome", "Default"}, {"com.google.Chrome.desktop", "Default"}},
        {{"org.mozilla.firefox", std::nullopt}, {"firefox-esr.desktop", std::nullopt}},
        {{"com.brave.Browser", "Default"}, {"com.brave.Browser", "Default"}},
        {{"firefox.desktop", std::nullopt}, {"firefox.desktop", std::nullopt}},
    };
    for (const auto &[stored, resolved] : cases)
        EXPECT_EQ(catalog->resolved(stored), resolved) << stored.bundleID;
    EXPECT_EQ(catalog->resolved(std::nullopt), std::nullopt);
}

TEST_F(BrowserCatalogTest, ShowingProfilesStoresTheBrowsersSortedOnceEachAndRereads)
{
    auto catalog = settled();
    EXPECT_TRUE(catalog->reading().empty());
    for (const std::string id : {"org.mozilla.firefox.desktop", "chromium.desktop", "org.mozilla.firefox.desktop"}) {
        catalog->showProfiles(id);
        settle(*catalog);
    }
    EXPECT_EQ(discovery.started(), 4);
    EXPECT_EQ(discovery.reading().back(), (std::set<std::string>{"chromium.desktop", "org.mozilla.firefox.desktop"}));
    const QSettings stored(QString::fromStdString(defaults.string()), QSettings::IniFormat);
    EXPECT_EQ(stored.value(QStringLiteral("BrowserProfilesShown")).toStringList(),
              (QStringList{QStringLiteral("chromium.desktop"), QStringLiteral("org.mozilla.firefox.desktop")}));

    QSettings odd(QString::fromStdString(defaults.string()), QSettings::IniFormat);
    odd.setValue(QStringLiteral("BrowserProfilesShown"), 7);
    odd.sync();
    BrowserCatalog again(clock, defaults, discovery.function());
    settle(again);
    EXPECT_TRUE(again.reading().empty());
}


// A catalog that goes while its discovery runs is not reached when the
// discovery ends: the forced refresh it still held starts nothing.
TEST_F(BrowserCatalogTest, ADiscoveryWhoseCatalogGoesMeanwhileEndsWithoutIt)
{
    auto catalog = std::make_unique<BrowserCatalog>(clock, defaults, discovery.function());
    ASSERT_TRUE(testing::waitUntil([&] { return discovery.started() == 1; }));
    catalog->refresh(true);
    catalog.reset();
    discovery.open();
    ASSERT_TRUE(SerialExecutor::finishJobsInFlight(10s));
    QCoreApplication::processEvents();
    EXPECT_EQ(discovery.started(), 1);
}
} // namespace
} // namespace quorl
