#pragma once

#include "platform/browsers/browser_catalog.h"
#include "platform/browsers/browser_opener.h"
#include "support/manual_clock.h"
#include "support/refused_opening.h"
#include "support/wait_until.h"

#include <QTemporaryDir>

#include <filesystem>
#include <memory>
#include <vector>

namespace quorl::testing {

// Records what the menus and alerts ask of the desktop.
class RecordingBrowserDesktop final : public BrowserDesktop {
public:
    bool accepts = true;
    std::vector<QUrl> defaults;
    std::vector<BrowserOpenFailure> alerts;

    void openWithDefault(const QUrl &link, QObject &caller, DesktopOpenFailed failed) override
    {
        defaults.push_back(link);
        if (!accepts)
            refuseOpening(caller, std::move(failed));
    }
    void alert(const BrowserOpenFailure &failure) override { alerts.push_back(failure); }
};

// A catalog whose discovery answers a fixed scan (and counts its runs),
// settled after its first refresh, with an opener on a desktop without
// applications.
class BrowserCatalogFixture {
public:
    explicit BrowserCatalogFixture(BrowserScan scan)
        : m_scan(std::make_shared<BrowserScan>(std::move(scan))), m_runs(std::make_shared<int>(0)),
          catalog(clock, std::filesystem::path(m_directory.path().toStdString()) / "Quorl.conf",
                  [scan = m_scan, runs = m_runs](const std::set<std::string> &) {
                      ++*runs;
                      return *scan;
                  }),
          opener(catalog, BrowserPlaces{}, &desktop)
    {
        settle();
    }

    void settle() { waitUntil([this] { return !catalog.refreshing(); }); }
    int discoveries() const { return *m_runs; }

    // Google Chrome with two profiles, Firefox whose store could not be
    // read, Chromium not yet read, and Epiphany, which has no profiles;
    // Firefox is the default.
    static BrowserScan sample()
    {
        using Kind = BrowserFamily::Kind;
        BrowserScan scan;
        scan.browsers = {
            {"chromium.desktop", "Chromium", "/usr/share/applications/chromium.desktop", {Kind::chromium, "/c"}, {}, {}, true},
            {"org.gnome.Epiphany.desktop", "Epiphany", "/usr/share/applications/org.gnome.Epiphany.desktop", {}, {}, {}, false},
            {"firefox-esr.desktop", "Firefox ESR", "/usr/share/applications/firefox-esr.desktop", {Kind::firefox, "/f"},
             {}, "The system has not let Quorl read Firefox ESR’s profiles", false},
            {"google-chrome.desktop", "Google Chrome", "/usr/share/applications/google-chrome.desktop",
             {Kind::chromium, "/g"}, {{"Default", "Person"}, {"Profile 1", "Work"}}, {}, false},
        };
        scan.defaultBrowser = "firefox-esr.desktop";
        for (const InstalledBrowser &browser : scan.browsers)
            scan.entryNames[browser.bundleID] = browser.name;
        return scan;
    }

private:
    QTemporaryDir m_directory;
    std::shared_ptr<BrowserScan> m_scan;
    std::shared_ptr<int> m_runs;

public:
    ManualClock clock;
    RecordingBrowserDesktop desktop;
    BrowserCatalog catalog;
    BrowserOpener opener;
};

} // namespace quorl::testing
