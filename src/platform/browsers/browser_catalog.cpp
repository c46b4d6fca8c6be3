#include "platform/browsers/browser_catalog.h"

#include "core/processes/serial_executor.h"
#include "core/time/clock.h"
#include "platform/browsers/browser_families.h"

#include <QGuiApplication>
#include <QPointer>
#include <QSettings>
#include <QStringList>

#include <algorithm>

namespace quorl {

namespace {

constexpr auto throttle = std::chrono::seconds(5);

} // namespace

BrowserCatalog::BrowserCatalog(Clock &clock, std::filesystem::path userDefaults, Discovery discovery, QObject *parent)
    : QObject(parent), m_clock(clock),
      m_userDefaults(std::make_unique<QSettings>(QString::fromStdString(userDefaults.string()), QSettings::IniFormat)),
      m_discovery(std::move(discovery)), m_executor(std::make_shared<SerialExecutor>())
{
    // A headless process has no GUI application and never becomes active.
    if (const auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QObject::connect(application, &QGuiApplication::applicationStateChanged, this,
                         &BrowserCatalog::applicationStateChanged);
    refresh(false);
}

BrowserCatalog::~BrowserCatalog() = default;

void BrowserCatalog::applicationStateChanged(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive)
        refresh(false);
}

void BrowserCatalog::refresh(bool force)
{
    if (m_refreshing) {
        m_pending |= force;
        return;
    }
    if (!force && m_refreshedAt && m_clock.now() - *m_refreshedAt <= throttle)
        return;
    m_refreshing = true;
    // The discovery words its own failures, so nobody needs to await it.
    [[maybe_unused]] auto running = discover(this, m_executor, m_discovery, reading());
}

QCoro::Task<void> BrowserCatalog::discover(QPointer<BrowserCatalog> self, std::shared_ptr<SerialExecutor> executor,
                                           Discovery discovery, std::set<std::string> reading)
{
    std::optional<BrowserScan> scan;
    try {
        // Started outside the co_await: the compiler destroys temporaries
        // of an awaited expression twice.
        QCoro::Task<BrowserScan> running = executor->run<BrowserScan>([discovery, reading] { return discovery(reading); });
        scan = co_await std::move(running);
    } catch (...) {
        // Discovery words each browser's problem into its entry; anything
        // else keeps the last list rather than leaving the catalog stuck.
    }
    if (!self)
        co_return;
    if (scan)
        self->publish(std::move(*scan));
    self->m_refreshing = false;
    self->m_refreshedAt = self->m_clock.now();
    if (self->m_pending) {
        self->m_pending = false;
        self->refresh(true);
    }
}

void BrowserCatalog::publish(BrowserScan scan)
{
    if (scan == m_scan)
        return;
    m_scan = std::move(scan);
    Q_EMIT changed();
}

const InstalledBrowser *BrowserCatalog::browser(const std::string &bundleID) const
{
    const auto found = std::find_if(m_scan.browsers.begin(), m_scan.browsers.end(),
                                    [&](const InstalledBrowser &browser) { return browser.bundleID == bundleID; });
    return found == m_scan.browsers.end() ? nullptr : &*found;
}

bool BrowserCatalog::installed(const std::string &desktopID) const
{
    return browser(desktopID) || m_scan.entryNames.contains(desktopID);
}

std::optional<BrowserChoice> BrowserCatalog::resolved(const std::optional<BrowserChoice> &choice) const
{
    if (!choice)
        return std::nullopt;
    for (const std::string &id : desktopIDsFor(choice->bundleID))
        if (installed(id))
            return BrowserChoice{id, choice->profile};
    return choice;
}

std::string BrowserCatalog::label(const std::optional<BrowserChoice> &stored) const
{
    if (!stored) {
        const InstalledBrowser *fallback = m_scan.defaultBrowser ? browser(*m_scan.defaultBrowser) : nullptr;
        return fallback ? "Default browser (" + fallback->name + ")" : "Default browser";
    }
    const BrowserChoice choice = *resolved(stored);
    const InstalledBrowser *found = browser(choice.bundleID);
    std::string name = choice.bundleID;
    if (found)
        name = found->name;
    else if (const auto entry = m_scan.entryNames.find(choice.bundleID); entry != m_scan.entryNames.end())
        name = entry->second;
    if (!choice.profile)
        return name;
    std::string profile = *choice.profile;
    if (found)
        for (const BrowserProfile &candidate : found->profiles)
            if (candidate.id == *choice.profile) {
                profile = candidate.name;
                break;
            }
    return name + " · " + profile;
}

std::set<std::string> BrowserCatalog::reading() const
{
    const QVariant stored = m_userDefaults->value(QLatin1String(profilesShownKey));
    std::set<std::string> ids;
    // The settings file gives a one-element list back as its only text.
    if (stored.typeId() != QMetaType::QStringList && stored.typeId() != QMetaType::QString)
        return ids;
    for (const QString &id : stored.toStringList())
        ids.insert(id.toStdString());
    return ids;
}

void BrowserCatalog::showProfiles(const std::string &bundleID)
{
    std::set<std::string> ids = reading();
    ids.insert(bundleID);
    QStringList sorted;
    for (const std::string &id : ids)
        sorted.append(QString::fromStdString(id));
    m_userDefaults->setValue(QLatin1String(profilesShownKey), sorted);
    m_userDefaults->sync();
    refresh(true);
}

} // namespace quorl
