#include "platform/browsers/browser_families.h"

#include "platform/browsers/browser_places.h"

#include <array>
#include <string_view>

namespace quorl {

namespace fs = std::filesystem;

namespace {

// Where a store folder is counted from: the configuration folder, the home
// folder, a Flatpak application's own folder or a Snap's common folder.
enum class Base { config, home, flatpak, snap };

struct StoreRow {
    std::string_view desktopID;
    BrowserFamily::Kind kind;
    Base base;
    // The Flatpak application id or the Snap name, for those bases.
    std::string_view package;
    std::string_view folder;
};

using Kind = BrowserFamily::Kind;

constexpr std::array storeRows{
    StoreRow{"google-chrome.desktop", Kind::chromium, Base::config, "", "google-chrome"},
    StoreRow{"google-chrome-beta.desktop", Kind::chromium, Base::config, "", "google-chrome-beta"},
    StoreRow{"google-chrome-unstable.desktop", Kind::chromium, Base::config, "", "google-chrome-unstable"},
    StoreRow{"chromium.desktop", Kind::chromium, Base::config, "", "chromium"},
    StoreRow{"chromium-browser.desktop", Kind::chromium, Base::config, "", "chromium"},
    StoreRow{"brave-browser.desktop", Kind::chromium, Base::config, "", "BraveSoftware/Brave-Browser"},
    StoreRow{"brave-browser-beta.desktop", Kind::chromium, Base::config, "", "BraveSoftware/Brave-Browser-Beta"},
    StoreRow{"brave-browser-nightly.desktop", Kind::chromium, Base::config, "", "BraveSoftware/Brave-Browser-Nightly"},
    StoreRow{"microsoft-edge.desktop", Kind::chromium, Base::config, "", "microsoft-edge"},
    StoreRow{"microsoft-edge-beta.desktop", Kind::chromium, Base::config, "", "microsoft-edge-beta"},
    StoreRow{"microsoft-edge-dev.desktop", Kind::chromium, Base::config, "", "microsoft-edge-dev"},
    StoreRow{"vivaldi-stable.desktop", Kind::chromium, Base::config, "", "vivaldi"},
    StoreRow{"com.google.Chrome.desktop", Kind::chromium, Base::flatpak, "com.google.Chrome", "config/google-chrome"},
    StoreRow{"org.chromium.Chromium.desktop", Kind::chromium, Base::flatpak, "org.chromium.Chromium", "config/chromium"},
    StoreRow{"com.brave.Browser.desktop", Kind::chromium, Base::flatpak, "com.brave.Browser",
             "config/BraveSoftware/Brave-Browser"},
    StoreRow{"com.microsoft.Edge.desktop", Kind::chromium, Base::flatpak, "com.microsoft.Edge", "config/microsoft-edge"},
    StoreRow{"com.vivaldi.Vivaldi.desktop", Kind::chromium, Base::flatpak, "com.vivaldi.Vivaldi", "config/vivaldi"},
    StoreRow{"chromium_chromium.desktop", Kind::chromium, Base::snap, "chromium", "chromium"},
    StoreRow{"firefox.desktop", Kind::firefox, Base::home, "", ".mozilla/firefox"},
    StoreRow{"firefox-esr.desktop", Kind::firefox, Base::home, "", ".mozilla/firefox"},
    StoreRow{"firefox-developer-edition.desktop", Kind::firefox, Base::home, "", ".mozilla/firefox"},
    StoreRow{"firefox-nightly.desktop", Kind::firefox, Base::home, "", ".mozilla/firefox"},
    StoreRow{"librewolf.desktop", Kind::firefox, Base::home, "", ".librewolf"},
    StoreRow{"waterfox.desktop", Kind::firefox, Base::home, "", ".waterfox"},
    StoreRow{"zen.desktop", Kind::firefox, Base::home, "", ".zen"},
    StoreRow{"org.mozilla.firefox.desktop", Kind::firefox, Base::flatpak, "org.mozilla.firefox", ".mozilla/firefox"},
    StoreRow{"io.gitlab.librewolf-community.desktop", Kind::firefox, Base::flatpak, "io.gitlab.librewolf-community",
             ".librewolf"},
    StoreRow{"net.waterfox.waterfox.desktop", Kind::firefox, Base::flatpak, "net.waterfox.waterfox", ".waterfox"},
    StoreRow{"app.zen_browser.zen.desktop", Kind::firefox, Base::flatpak, "app.zen_browser.zen", ".zen"},
    StoreRow{"firefox_firefox.desktop", Kind::firefox, Base::snap, "firefox", ".mozilla/firefox"},
};

struct AliasRow {
    std::string_view bundleID;
    std::array<std::string_view, 4> desktopIDs;
};

// The Chromium and Firefox families' macOS ids; an id with no Linux build
// (Chrome Canary, Chrome for Testing, Edge Canary) maps to nothing and so
// is not on this computer.
constexpr std::array aliasRows{
    AliasRow{"com.google.Chrome", {"google-chrome.desktop", "com.google.Chrome.desktop"}},
    AliasRow{"com.google.Chrome.beta", {"google-chrome-beta.desktop"}},
    AliasRow{"com.google.Chrome.dev", {"google-chrome-unstable.desktop"}},
    AliasRow{"com.google.Chrome.canary", {}},
    AliasRow{"com.google.chrome.for.testing", {}},
    AliasRow{"org.chromium.Chromium",
             {"chromium.desktop", "chromium-browser.desktop", "org.chromium.Chromium.desktop", "chromium_chromium.desktop"}},
    AliasRow{"com.brave.Browser", {"brave-browser.desktop", "com.brave.Browser.desktop"}},
    AliasRow{"com.brave.Browser.beta", {"brave-browser-beta.desktop"}},
    AliasRow{"com.brave.Browser.nightly", {"brave-browser-nightly.desktop"}},
    AliasRow{"com.microsoft.edgemac", {"microsoft-edge.desktop", "com.microsoft.Edge.desktop"}},
    AliasRow{"com.microsoft.edgemac.Beta", {"microsoft-edge-beta.desktop"}},
    AliasRow{"com.microsoft.edgemac.Dev", {"microsoft-edge-dev.desktop"}},
    AliasRow{"com.microsoft.edgemac.Canary", {}},
    AliasRow{"com.vivaldi.Vivaldi", {"vivaldi-stable.desktop", "com.vivaldi.Vivaldi.desktop"}},
    AliasRow{"org.mozilla.firefox",
             {"firefox.desktop", "firefox-esr.desktop", "org.mozilla.firefox.desktop", "firefox_firefox.desktop"}},
    AliasRow{"org.mozilla.firefoxdeveloperedition", {"firefox-developer-edition.desktop"}},
    AliasRow{"org.mozilla.nightly", {"firefox-nightly.desktop"}},
    AliasRow{"app.zen-browser.zen", {"zen.desktop", "app.zen_browser.zen.desktop"}},
    AliasRow{"io.gitlab.librewolf-community", {"librewolf.desktop", "io.gitlab.librewolf-community.desktop"}},
    AliasRow{"net.waterfox.waterfox", {"waterfox.desktop", "net.waterfox.waterfox.desktop"}},
};

fs::path baseFolder(const StoreRow &row, const BrowserPlaces &places)
{
    switch (row.base) {
    case Base::config:
        return places.configHome;
    case Base::home:
        return places.home;
    case Base::flatpak:
        return places.home / ".var" / "app" / std::string(row.package);
    case Base::snap:
        return places.home / "snap" / std::string(row.package) / "common";
    }
    return places.home;
}

} // namespace

BrowserFamily browserFamily(const std::string &desktopID, const BrowserPlaces &places)
{
    for (const StoreRow &row : storeRows)
        if (row.desktopID == desktopID)
            return {row.kind, baseFolder(row, places) / std::string(row.folder)};
    return {};
}

std::vector<std::string> desktopIDsFor(const std::string &bundleID)
{
    for (const AliasRow &row : aliasRows) {
        if (row.bundleID != bundleID)
            continue;
        std::vector<std::string> ids;
        for (const std::string_view id : row.desktopIDs)
            if (!id.empty())
                ids.emplace_back(id);
        return ids;
    }
    return {bundleID};
}

} // namespace quorl
