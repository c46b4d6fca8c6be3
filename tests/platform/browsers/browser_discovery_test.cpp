#include "platform/browser_tree.h"
#include "platform/browsers/browser_discovery.h"
#include "platform/browsers/browser_families.h"
#include "platform/browsers/browser_places.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::BrowserTree;

std::vector<std::string> ids(const BrowserScan &scan)
{
    std::vector<std::string> result;
    for (const InstalledBrowser &browser : scan.browsers)
        result.push_back(browser.bundleID);
    return result;
}

const InstalledBrowser &browserOf(const BrowserScan &scan, const std::string &id)
{
    const auto found = std::find_if(scan.browsers.begin(), scan.browsers.end(),
                                    [&](const InstalledBrowser &browser) { return browser.bundleID == id; });
    EXPECT_NE(found, scan.browsers.end()) << id;
    return *found;
}

TEST(BrowserDiscovery, ListsEntriesThatOpenHttpsAndHtmlOnceEachInNaturalNameOrder)
{
    BrowserTree tree;
    tree.browser(tree.systemApplications(), "firefox-esr.desktop", "Firefox ESR");
    tree.browser(tree.userApplications(), "firefox-esr.desktop", "Firefox ESR (mine)");
    tree.browser(tree.systemApplications(), "google-chrome.desktop", "Google Chrome");
    tree.browser(tree.flatpakApplications(), "org.mozilla.firefox.desktop", "Firefox");
    tree.browser(tree.snapApplications(), "chromium_chromium.desktop", "Chromium");
    tree.browser(tree.systemApplications(), "browser-10.desktop", "Browser 10");
    tree.browser(tree.systemApplications(), "browser-9.desktop", "browser 9");
    tree.browser(tree.systemApplications(), "quorl.desktop", "Quorl");
    tree.browser(tree.systemApplications(), "retired.desktop", "Retired");
    tree.entry(tree.userApplications(), "retired.desktop", "Name=Retired\nHidden=true\n");
    tree.browser(tree.systemApplications(), "gone.desktop", "Gone");
    tree.entry(tree.systemApplications(), "stale.desktop",
               "Name=Stale\nHidden=true\nExec=stale %u\nMimeType=text/html;x-scheme-handler/https;\n");
    tree.entry(tree.systemApplications(), "editor.desktop", "Name=Editor\nExec=editor %f\nMimeType=text/html;\n");
    tree.entry(tree.systemApplications(), "linker.desktop",
               "Name=Linker\nExec=linker %u\nMimeType=x-scheme-handler/https;x-scheme-handler/http;\n");

    const BrowserScan scan = discoverBrowsers({}, tree.places());

    EXPECT_EQ(ids(scan), (std::vector<std::string>{"browser-9.desktop", "browser-10.desktop",
                                                   "chromium_chromium.desktop", "org.mozilla.firefox.desktop",
                                                   "firefox-esr.desktop", "gone.desktop", "google-chrome.desktop"}));
    EXPECT_EQ(browserOf(scan, "firefox-esr.desktop").name, "Firefox ESR (mine)");
    EXPECT_EQ(browserOf(scan, "firefox-esr.desktop").app, tree.userApplications() / "firefox-esr.desktop");
    EXPECT_EQ(scan.entryNames.at("editor.desktop"), "Editor");
    EXPECT_FALSE(scan.entryNames.contains("retired.desktop"));
}

TEST(BrowserDiscovery, FindsTheDefaultBrowserInTheMimeDefaultsInTheirOrder)
{
    BrowserTree tree;
    tree.browser(tree.systemApplications(), "google-chrome.desktop", "Google Chrome");
    tree.browser(tree.flatpakApplications(), "org.mozilla.firefox.desktop", "Firefox");
    tree.browser(tree.snapApplications(), "chromium_chromium.desktop", "Chromium");
    tree.file(tree.configDir() / "mimeapps.list", "[Default Applications]\nx-scheme-handler/https=google-chrome.desktop\n");
    EXPECT_EQ(discoverBrowsers({}, tree.places()).defaultBrowser, "google-chrome.desktop");

    tree.file(tree.configHome() / "mimeapps.list",
              "[Added Associations]\nx-scheme-handler/https=chromium_chromium.desktop;\n"
              "[Default Applications]\nx-scheme-handler/http=chromium_chromium.desktop\n"
              "x-scheme-handler/https=uninstalled.desktop;org.mozilla.firefox.desktop;\n");
    EXPECT_EQ(discoverBrowsers({}, tree.places()).defaultBrowser, "org.mozilla.firefox.desktop");

    tree.file(tree.configHome() / "gnome-mimeapps.list",
              "[Default Applications]\nx-scheme-handler/https=chromium_chromium.desktop\n");
    EXPECT_EQ(discoverBrowsers({}, tree.places()).defaultBrowser, "chromium_chromium.desktop");
}

TEST(BrowserDiscovery, HasNoDefaultWhenNoListNamesAnInstalledEntry)
{
    BrowserTree tree;
    tree.browser(tree.systemApplications(), "google-chrome.desktop", "Google Chrome");
    tree.file(tree.configHome() / "mimeapps.list", "[Default Applications]\nx-scheme-handler/https=safari.desktop\n");
    EXPECT_EQ(discoverBrowsers({}, tree.places()).defaultBrowser, std::nullopt);
}

TEST(BrowserDiscovery, ReadsOnlyTheStoresThePersonAskedFor)
{
    BrowserTree tree;
    tree.browser(tree.systemApplications(), "google-chrome.desktop", "Google Chrome");
    tree.browser(tree.flatpakApplications(), "org.mozilla.firefox.desktop", "Firefox");
    tree.browser(tree.snapApplications(), "chromium_chromium.desktop", "Chromium");
    tree.browser(tree.systemApplications(), "plain.desktop", "Plain");
    tree.file(tree.configHome() / "google-chrome" / "Local State",
              R"({"profile":{"info_cache":{"Default":{"name":"Person"}}}})");
    tree.file(tree.home() / ".var/app/org.mozilla.firefox/.mozilla/firefox/profiles.ini", "[Profile0]\nName=work\n");
    tree.file(tree.home() / "snap/chromium/common/chromium/Local State", R"({"profile":{}})");

    const BrowserScan scan = discoverBrowsers(
        {"google-chrome.desktop", "org.mozilla.firefox.desktop", "plain.desktop"}, tree.places());

    EXPECT_EQ(browserOf(scan, "google-chrome.desktop").profiles, (std::vector<BrowserProfile>{{"Default", "Person"}}));
    EXPECT_EQ(browserOf(scan, "org.mozilla.firefox.desktop").profiles, (std::vector<BrowserProfile>{{"work", "work"}}));
    const InstalledBrowser &chromium = browserOf(scan, "chromium_chromium.desktop");
    EXPECT_TRUE(chromium.profilesUnread);
    EXPECT_TRUE(chromium.profiles.empty());
    EXPECT_EQ(chromium.profilesIssue, std::nullopt);
    EXPECT_FALSE(browserOf(scan, "plain.desktop").profilesUnread);
    EXPECT_EQ(browserOf(scan, "plain.desktop").family, BrowserFamily{});

    const BrowserScan withChromium = discoverBrowsers({"chromium_chromium.desktop"}, tree.places());
    EXPECT_EQ(browserOf(withChromium, "chromium_chromium.desktop").profilesIssue,
              (tree.home() / "snap/chromium/common/chromium/Local State").string()
                  + " does not list profiles where Chromium keeps them.");
    EXPECT_TRUE(browserOf(withChromium, "google-chrome.desktop").profilesUnread);
}

TEST(BrowserFamilies, KeepTheirStoresInTheLinuxFolders)
{
    BrowserTree tree;
    const BrowserPlaces places = tree.places();
    const fs::path home = tree.home();
    using Kind = BrowserFamily::Kind;
    const std::vector<std::pair<std::string, BrowserFamily>> cases{
        {"google-chrome.desktop", {Kind::chromium, tree.configHome() / "google-chrome"}},
        {"brave-browser-nightly.desktop", {Kind::chromium, tree.configHome() / "BraveSoftware/Brave-Browser-Nightly"}},
        {"vivaldi-stable.desktop", {Kind::chromium, tree.configHome() / "vivaldi"}},
        {"com.google.Chrome.desktop", {Kind::chromium, home / ".var/app/com.google.Chrome/config/google-chrome"}},
        {"chromium_chromium.desktop", {Kind::chromium, home / "snap/chromium/common/chromium"}},
        {"firefox-esr.desktop", {Kind::firefox, home / ".mozilla/firefox"}},
        {"librewolf.desktop", {Kind::firefox, home / ".librewolf"}},
        {"org.mozilla.firefox.desktop", {Kind::firefox, home / ".var/app/org.mozilla.firefox/.mozilla/firefox"}},
        {"firefox_firefox.desktop", {Kind::firefox, home / "snap/firefox/common/.mozilla/firefox"}},
        {"Google-Chrome.desktop", {}},
        {"com.google.Chrome", {}},
        {"com.apple.Safari", {}},
    };
    for (const auto &[id, family] : cases)
        EXPECT_EQ(browserFamily(id, places), family) << id;

    const BrowserPlaces defaults = BrowserPlaces::of({}, home, std::nullopt);
    EXPECT_EQ(browserFamily("chromium.desktop", defaults).store, home / ".config/chromium");
}

TEST(BrowserFamilies, MapMacIdsToTheSameBrowsersHere)
{
    EXPECT_EQ(desktopIDsFor("com.google.Chrome"),
              (std::vector<std::string>{"google-chrome.desktop", "com.google.Chrome.desktop"}));
    EXPECT_EQ(desktopIDsFor("org.mozilla.firefox").front(), "firefox.desktop");
    EXPECT_TRUE(desktopIDsFor("com.microsoft.edgemac.Canary").empty());
    EXPECT_EQ(desktopIDsFor("firefox.desktop"), (std::vector<std::string>{"firefox.desktop"}));
    EXPECT_EQ(desktopIDsFor("com.apple.Safari"), (std::vector<std::string>{"com.apple.Safari"}));
}

TEST(BrowserNames, SortAsTheFileManagerSortsThem)
{
    const std::vector<std::pair<std::string, std::string>> before{
        {"Browser 9", "Browser 10"}, {"browser 9", "Browser 10"}, {"Brave", "chromium"},
        {"Edge 2", "Edge 02a"},      {"Zen", "zen 1"},
    };
    for (const auto &[left, right] : before) {
        EXPECT_TRUE(naturallyBefore(left, right)) << left << " < " << right;
        EXPECT_FALSE(naturallyBefore(right, left)) << right << " !< " << left;
    }
    EXPECT_FALSE(naturallyBefore("Firefox", "firefox"));
    EXPECT_FALSE(naturallyBefore("firefox", "Firefox"));
}

} // namespace
} // namespace quorl
