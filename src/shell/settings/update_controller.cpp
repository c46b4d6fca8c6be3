#include "shell/settings/update_controller.h"

namespace quorl {

namespace {

bool updateEntryIsText(const QVariantMap &info, const char *key)
{
    const auto found = info.find(QString::fromLatin1(key));
    return found != info.end() && found->typeId() == QMetaType::QString && !found->toString().isEmpty();
}

} // namespace

std::string UpdateStatus::label() const
{
    switch (kind) {
    case Kind::disabled:
        return "Updates disabled";
    case Kind::idle:
        return "Not checked yet";
    case Kind::checking:
        return "Checking\u2026";
    case Kind::upToDate:
        return "Up to date";
    case Kind::available:
        return "Version " + detail + " available";
    case Kind::downloading:
        return "Downloading " + detail + "\u2026";
    case Kind::ready:
        return "Version " + detail + " ready: installs when Quorl quits";
    case Kind::failed:
        return "Could not check: " + detail;
    }
    return {};
}

UpdateController::UpdateController(std::unique_ptr<SoftwareUpdater> updater, Clock &clock, std::string feedHost,
                                   QObject *parent)
    : QObject(parent), m_updater(std::move(updater)), m_clock(clock), m_feedHost(std::move(feedHost))
{
    m_updater->setDelegate(this);
}

UpdateController::~UpdateController()
{
    m_updater->setDelegate(nullptr);
}

std::optional<std::string> UpdateController::disabledReason(const QVariantMap &info, bool isAppBundle)
{
    if (!isAppBundle)
        return "Updates need a packaged app bundle; this is a development run.";
    if (!updateEntryIsText(info, feedURLKey))
        return "This build was packaged without an update feed.";
    if (!updateEntryIsText(info, publicKeyKey))
        return "This build was packaged without a signing key, so it cannot verify updates.";
    return std::nullopt;
}

void UpdateController::start(const UpdateBundle &bundle)
{
    if (m_started)
        return;
    // A build without any framework says so before anything about its
    // packaging, which could not make it update itself either.
    std::optional<std::string> reason = m_updater->unavailableReason();
    if (!reason)
        reason = disabledReason(bundle.info, bundle.isAppBundle);
    if (reason) {
        setStatus(UpdateStatus::disabled(*reason));
        return;
    }
    m_started = true;
    m_updater->setAutomaticCheckInterval(checkInterval);
    m_updater->setAutomaticallyChecksForUpdates(true);
    if (const std::optional<std::string> failure = m_updater->start()) {
        m_started = false;
        setStatus(UpdateStatus::disabled(m_updater->name() + " could not start: " + *failure));
        return;
    }
    m_installsAutomatically = m_updater->automaticallyDownloadsUpdates();
    m_lastCheck = m_updater->lastUpdateCheck();
    Q_EMIT changed();
    // The timer goes with the controller, so a check never reaches one that
    // has gone.
    m_firstCheck = m_clock.scheduleThroughSleep(firstCheckDelay, [this] {
        if (m_started && m_updater->canCheckForUpdates())
            m_updater->checkForUpdatesInBackground();
    });
}

void UpdateController::checkForUpdates()
{
    if (m_status.kind == UpdateStatus::Kind::ready && m_installNow) {
        m_installNow();
        return;
    }
    if (!m_started)
        return;
    if (m_updater->canCheckForUpdates())
        m_updater->checkForUpdates();
}

void UpdateController::setInstallsAutomatically(bool on)
{
    if (on == m_installsAutomatically)
        return;
    m_installsAutomatically = on;
    if (m_started)
        m_updater->setAutomaticallyDownloadsUpdates(on);
    Q_EMIT changed();
}

std::string UpdateController::feedURL() const
{
    return "https://" + m_feedHost + "/native/appcast.xml";
}

bool UpdateController::mayPerformUpdateCheck()
{
    setStatus(UpdateStatus::of(UpdateStatus::Kind::checking));
    return true;
}

void UpdateController::didFindValidUpdate(const std::string &displayVersion)
{
    m_lastCheck = m_clock.now();
    setStatus(UpdateStatus::of(UpdateStatus::Kind::available, displayVersion));
}

void UpdateController::didNotFindUpdate()
{
    m_lastCheck = m_clock.now();
    setStatus(UpdateStatus::of(UpdateStatus::Kind::upToDate));
}

void UpdateController::willDownloadUpdate(const std::string &displayVersion)
{
    setStatus(UpdateStatus::of(UpdateStatus::Kind::downloading, displayVersion));
}

void UpdateController::didFailToDownloadUpdate(const std::string &, const SoftwareUpdateError &error)
{
    setStatus(UpdateStatus::of(UpdateStatus::Kind::failed, error.description));
}

bool UpdateController::willInstallUpdateOnQuit(const std::string &displayVersion, std::function<void()> installNow)
{
    m_installNow = std::move(installNow);
    setStatus(UpdateStatus::of(UpdateStatus::Kind::ready, displayVersion));
    return true;
}

void UpdateController::willInstallUpdate(const std::string &displayVersion)
{
    setStatus(UpdateStatus::of(UpdateStatus::Kind::ready, displayVersion));
}

void UpdateController::didAbortWithError(const SoftwareUpdateError &error)
{
    if (m_status.kind == UpdateStatus::Kind::ready)
        return;
    m_lastCheck = m_clock.now();
    const bool nothingToDo = error.domain == SoftwareUpdater::errorDomain
                             && (error.code == SoftwareUpdater::noUpdateFoundCode
                                 || error.code == SoftwareUpdater::installationCancelledCode);
    if (nothingToDo)
        setStatus(UpdateStatus::of(UpdateStatus::Kind::upToDate));
    else
        setStatus(UpdateStatus::of(UpdateStatus::Kind::failed, error.description));
}

void UpdateController::didFinishUpdateCycle(const std::optional<SoftwareUpdateError> &)
{
    if (m_status.kind == UpdateStatus::Kind::checking)
        setStatus(UpdateStatus::of(UpdateStatus::Kind::upToDate));
}

void UpdateController::setStatus(UpdateStatus status)
{
    m_status = std::move(status);
    Q_EMIT changed();
}

} // namespace quorl
