#include "platform/browser_tree.h"
#include "platform/browsers/browser_launch.h"
#include "support/failure_of.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::BrowserTree;
using Words = std::vector<std::string>;

const std::string link = "https://example.com/a%20b;c$(id)?q=`x` y&z=1#top";

class BrowserLaunchTest : public ::testing::Test {
protected:
    BrowserTree tree;

    void SetUp() override
    {
        tree.browser(tree.systemApplications(), "google-chrome.desktop", "Google Chrome", "--fake-flag %U");
        tree.file(tree.configHome() / "google-chrome" / "Local State",
                  R"({"profile":{"info_cache":{"Default":{"name":"Me"},"Profile 1":{"name":"Work"}}}})");
        tree.browser(tree.flatpakApplications(), "org.mozilla.firefox.desktop", "Firefox", "run %u @@");
        tree.file(tree.home() / ".var/app/org.mozilla.firefox/.mozilla/firefox/profiles.ini",
                  "[Profile0]\nName=Work Stuff\n");
        tree.browser(tree.systemApplications(), "plain.desktop", "Plain");
    }

    Words launched(const std::string &bundleID, const std::optional<std::string> &profile)
    {
        const std::size_t before = tree.launches().size();
        openInBrowser(link, bundleID, profile, tree.places());
        EXPECT_TRUE(testing::waitUntil([&] { return tree.launches().size() > before; }));
        const auto all = tree.launches();
        return all.empty() ? Words{} : all.back();
    }
};

TEST_F(BrowserLaunchTest, StartsTheEntrysProgramWithTheProfileSwitchAndTheLinkLast)
{
    EXPECT_EQ(launched("google-chrome.desktop", "Profile 1"),
              (Words{"--fake-flag", "--profile-directory=Profile 1", link}));
    EXPECT_EQ(launched("org.mozilla.firefox.desktop", "Work Stuff"), (Words{"run", "@@", "-P", "Work Stuff", link}));
    EXPECT_EQ(launched("google-chrome.desktop", std::nullopt), (Words{"--fake-flag", link}));
    EXPECT_EQ(launched("plain.desktop", std::nullopt), (Words{link}));
}

TEST_F(BrowserLaunchTest, OpensAMacRecordsChoiceInTheSameBrowserHere)
{
    EXPECT_EQ(launched("com.google.Chrome", "Default"), (Words{"--fake-flag", "--profile-directory=Default", link}));
    EXPECT_EQ(launched("org.mozilla.firefox", std::nullopt), (Words{"run", link, "@@"}));
}

TEST_F(BrowserLaunchTest, SaysWhyAChoiceCannotBeOpenedBeforeStartingAnything)
{
    tree.browser(tree.systemApplications(), "chromium.desktop", "Chromium");
    tree.file(tree.configHome() / "chromium" / "Local State", R"({"profile":{}})");
    tree.entry(tree.userApplications(), "removed.desktop", "Name=Removed\nHidden=true\n");
    const std::vector<std::tuple<std::string, std::optional<std::string>, std::string>> cases{
        {"missing.desktop", std::nullopt, "The browser chosen for this link (missing.desktop) is not on this computer."},
        {"removed.desktop", std::nullopt, "The browser chosen for this link (removed.desktop) is not on this computer."},
        {"com.apple.Safari", "Personal", "The browser chosen for this link (com.apple.Safari) is not on this computer."},
        {"com.microsoft.edgemac", std::nullopt,
         "The browser chosen for this link (com.microsoft.edgemac) is not on this computer."},
        {"plain.desktop", "Default", "Quorl cannot choose a profile in Plain."},
        {"google-chrome.desktop", "Profile 9", "Google Chrome has no profile ‘Profile 9’ any more."},
        {"google-chrome.desktop", "profile 1", "Google Chrome has no profile ‘profile 1’ any more."},
        {"org.mozilla.firefox.desktop", "work stuff", "Firefox has no profile ‘work stuff’ any more."},
        {"chromium.desktop", "Default",
         (tree.configHome() / "chromium" / "Local State").string()
             + " does not list profiles where Chromium keeps them."},
    };
    for (const auto &[bundleID, profile, sentence] : cases)
        EXPECT_EQ(testing::failureOf([&] { openInBrowser(link, bundleID, profile, tree.places()); }), sentence)
            << bundleID;
    EXPECT_EQ(testing::failureOf([&] {
                  openInBrowser("--remote-debugging-port=9222", "google-chrome.desktop", std::nullopt, tree.places());
              }),
              "Only a full link opens in a browser; --remote-debugging-port=9222 has no scheme such as https.");
    EXPECT_TRUE(tree.launches().empty());
}

TEST_F(BrowserLaunchTest, SaysWhenTheBrowsersProgramCannotBeStarted)
{
    tree.entry(tree.systemApplications(), "broken.desktop", "Name=Broken\nExec=/nonexistent/broken %u\n");
    const std::string failure = testing::failureOf([&] { openInBrowser(link, "broken.desktop", std::nullopt, tree.places()); });
    EXPECT_TRUE(failure.starts_with("Broken could not be started: ")) << failure;
    EXPECT_TRUE(failure.ends_with(".")) << failure;
}

} // namespace
} // namespace quorl
