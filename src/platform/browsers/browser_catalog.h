#pragma once

#include "core/time/date.h"
#include "platform/browsers/browser_choice.h"
#include "platform/browsers/browser_discovery.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

class QSettings;

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorl {

class Clock;
class SerialExecutor;

// The one list of installed browsers and their profiles that every menu,
// picker and label works from. Discovery is slow, so it runs off the main
// thread, one at a time, throttled to once per 5 s unless forced; forced
// requests during a refresh collapse into one further refresh. The catalog
// refreshes when created and whenever the application becomes active.
// Main thread only; announces each new list through changed().
class BrowserCatalog : public QObject {
    Q_OBJECT

public:
    using Discovery = std::function<BrowserScan(const std::set<std::string> &reading)>;

    static constexpr const char *profilesShownKey = "BrowserProfilesShown";

    // `userDefaults` is the settings file that keeps which browsers'
    // profiles the person asked to see.
    BrowserCatalog(Clock &clock, std::filesystem::path userDefaults, Discovery discovery, QObject *parent = nullptr);
    ~BrowserCatalog() override;

    const std::vector<InstalledBrowser> &browsers() const { return m_scan.browsers; }
    const std::optional<std::string> &defaultBrowser() const { return m_scan.defaultBrowser; }
    bool refreshing() const { return m_refreshing; }

    void refresh(bool force);

    // The one text a choice is shown under: "Default browser" with the
    // default's name for no choice, else the browser's name and the
    // profile's, falling back to the desktop entry's Name and the raw ids.
    std::string label(const std::optional<BrowserChoice> &choice) const;

    // The choice as it names a browser installed here: a macOS bundle id
    // becomes the first installed desktop id of the same browser; an id
    // with none installed stays as it is. The stored value is not touched.
    std::optional<BrowserChoice> resolved(const std::optional<BrowserChoice> &choice) const;

    // The browsers whose profile stores may be read.
    std::set<std::string> reading() const;
    // Adds the browser to those, stored sorted and each once, and forces a
    // refresh so its profiles are read.
    void showProfiles(const std::string &bundleID);

Q_SIGNALS:
    void changed();

public Q_SLOTS:
    void applicationStateChanged(Qt::ApplicationState state);

private:
    const InstalledBrowser *browser(const std::string &bundleID) const;
    bool installed(const std::string &desktopID) const;
    // Holds only values and reaches the catalog through `self`, which a
    // catalog gone meanwhile leaves empty.
    static QCoro::Task<void> discover(QPointer<BrowserCatalog> self, std::shared_ptr<SerialExecutor> executor,
                                      Discovery discovery, std::set<std::string> reading);
    void publish(BrowserScan scan);

    Clock &m_clock;
    std::unique_ptr<QSettings> m_userDefaults;
    Discovery m_discovery;
    // Shared with a running discovery, which may outlive the catalog.
    std::shared_ptr<SerialExecutor> m_executor;
    BrowserScan m_scan;
    bool m_refreshing = false;
    bool m_pending = false;
    // None until the first refresh ends, so that one is never throttled.
    std::optional<Date> m_refreshedAt;
};

} // namespace quorl
