#pragma once

#include "core/time/date.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace quorl {

// A failure the update framework reports, with the framework's own error
// domain and code and its description for the person.
struct SoftwareUpdateError {
    std::string domain;
    int code = 0;
    std::string description;
};

// What the update framework asks and tells the application as it checks,
// downloads and installs. Called on the main thread.
class SoftwareUpdaterDelegate {
public:
    virtual ~SoftwareUpdaterDelegate() = default;
    virtual std::string feedURL() const = 0;
    virtual bool shouldPromptForPermissionToCheck() const = 0;
    virtual bool mayPerformUpdateCheck() = 0;
    virtual void didFindValidUpdate(const std::string &displayVersion) = 0;
    virtual void didNotFindUpdate() = 0;
    virtual void willDownloadUpdate(const std::string &displayVersion) = 0;
    virtual void didFailToDownloadUpdate(const std::string &displayVersion, const SoftwareUpdateError &error) = 0;
    // The update installs when the application quits; `installNow` installs
    // it at once and relaunches. Answers whether the framework may wait for
    // the quit.
    virtual bool willInstallUpdateOnQuit(const std::string &displayVersion, std::function<void()> installNow) = 0;
    virtual void willInstallUpdate(const std::string &displayVersion) = 0;
    virtual void didAbortWithError(const SoftwareUpdateError &error) = 0;
    virtual void didFinishUpdateCycle(const std::optional<SoftwareUpdateError> &error) = 0;
};

// The update framework the update checker drives. A framework that is
// plugged in here must verify a downloaded update's signature against the
// build's public key before anything of it runs.
class SoftwareUpdater {
public:
    // The framework's own error domain, and its codes for "no update found"
    // and "installation cancelled".
    static constexpr const char *errorDomain = "QuorlUpdateErrorDomain";
    static constexpr int noUpdateFoundCode = 1001;
    static constexpr int installationCancelledCode = 4007;

    virtual ~SoftwareUpdater() = default;

    // The framework's name, for the sentence when it cannot start.
    virtual std::string name() const = 0;
    // Why this build has no updates at all, or none when a framework runs.
    virtual std::optional<std::string> unavailableReason() const = 0;
    virtual void setDelegate(SoftwareUpdaterDelegate *delegate) = 0;
    virtual void setAutomaticCheckInterval(std::chrono::seconds interval) = 0;
    virtual void setAutomaticallyChecksForUpdates(bool on) = 0;
    // None on success, else the error's description.
    virtual std::optional<std::string> start() = 0;
    virtual bool automaticallyDownloadsUpdates() const = 0;
    virtual void setAutomaticallyDownloadsUpdates(bool on) = 0;
    virtual std::optional<Date> lastUpdateCheck() const = 0;
    virtual bool canCheckForUpdates() const = 0;
    virtual void checkForUpdatesInBackground() = 0;
    // A check the person asked for; the framework shows its own windows.
    virtual void checkForUpdates() = 0;
};

// Linux has no software-update framework: this build never checks,
// downloads or runs anything, and says so.
class UnavailableSoftwareUpdater final : public SoftwareUpdater {
public:
    static constexpr const char *reason =
        "This build does not update itself; update it from its source or your package manager.";

    std::string name() const override { return "Quorl updater"; }
    std::optional<std::string> unavailableReason() const override { return std::string(reason); }
    void setDelegate(SoftwareUpdaterDelegate *) override {}
    void setAutomaticCheckInterval(std::chrono::seconds) override {}
    void setAutomaticallyChecksForUpdates(bool) override {}
    std::optional<std::string> start() override { return std::string(reason); }
    bool automaticallyDownloadsUpdates() const override { return false; }
    void setAutomaticallyDownloadsUpdates(bool) override {}
    std::optional<Date> lastUpdateCheck() const override { return std::nullopt; }
    bool canCheckForUpdates() const override { return false; }
    void checkForUpdatesInBackground() override {}
    void checkForUpdates() override {}
};

} // namespace quorl
