#pragma once

#include "core/time/clock.h"
#include "platform/desktop/software_updater.h"

#include <QObject>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quorl {

// Where the update cycle stands, with the text every view shows.
struct UpdateStatus {
    enum class Kind { disabled, idle, checking, upToDate, available, downloading, ready, failed };

    Kind kind = Kind::idle;
    // The disabled reason, the update's display version or the failure's
    // description; empty for the cases without one.
    std::string detail;

    static UpdateStatus disabled(std::string reason) { return {Kind::disabled, std::move(reason)}; }
    static UpdateStatus of(Kind kind, std::string detail = {}) { return {kind, std::move(detail)}; }

    std::string label() const;
    bool operator==(const UpdateStatus &) const = default;
};

// The running build as the update checker sees it: its information entries
// and whether it runs as a packaged application.
struct UpdateBundle {
    QVariantMap info;
    bool isAppBundle = false;
};

// The one update checker: it starts the update framework at launch, turns
// the framework's callbacks into one status, remembers the last check and
// offers the one action that checks now or installs a waiting update.
// Main thread only.
class UpdateController final : public QObject, public SoftwareUpdaterDelegate {
    Q_OBJECT
public:
    // The information entries the framework reads its feed address and its
    // signing key from; the checker only tests that both are there.
    static constexpr const char *feedURLKey = "QuorlUpdateFeedURL";
    static constexpr const char *publicKeyKey = "QuorlUpdatePublicKey";
    static constexpr std::chrono::seconds checkInterval{1800};
    static constexpr std::chrono::seconds firstCheckDelay{5};

    UpdateController(std::unique_ptr<SoftwareUpdater> updater, Clock &clock, std::string feedHost,
                     QObject *parent = nullptr);
    ~UpdateController() override;

    static std::optional<std::string> disabledReason(const QVariantMap &info, bool isAppBundle);

    void start(const UpdateBundle &bundle);
    void checkForUpdates();

    const UpdateStatus &status() const { return m_status; }
    const std::optional<Date> &lastCheck() const { return m_lastCheck; }
    bool installsAutomatically() const { return m_installsAutomatically; }
    void setInstallsAutomatically(bool on);
    const std::string &feedHost() const { return m_feedHost; }
    bool started() const { return m_started; }

    // The framework's callbacks.
    std::string feedURL() const override;
    bool shouldPromptForPermissionToCheck() const override { return false; }
    bool mayPerformUpdateCheck() override;
    void didFindValidUpdate(const std::string &displayVersion) override;
    void didNotFindUpdate() override;
    void willDownloadUpdate(const std::string &displayVersion) override;
    void didFailToDownloadUpdate(const std::string &displayVersion, const SoftwareUpdateError &error) override;
    bool willInstallUpdateOnQuit(const std::string &displayVersion, std::function<void()> installNow) override;
    void willInstallUpdate(const std::string &displayVersion) override;
    void didAbortWithError(const SoftwareUpdateError &error) override;
    void didFinishUpdateCycle(const std::optional<SoftwareUpdateError> &error) override;

Q_SIGNALS:
    void changed();

private:
    void setStatus(UpdateStatus status);

    std::unique_ptr<SoftwareUpdater> m_updater;
    Clock &m_clock;
    std::string m_feedHost;
    UpdateStatus m_status;
    std::optional<Date> m_lastCheck;
    bool m_installsAutomatically = false;
    bool m_started = false;
    std::function<void()> m_installNow;
    TimerHandle m_firstCheck;
};

} // namespace quorl
