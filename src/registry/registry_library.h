#pragma once

#include "core/time/date.h"
#include "governance/governance_item.h"
#include "registry/pattern_sync_state.h"
#include "registry/registry_pattern.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorl {

class CancellationToken;
class Clock;
class GovernanceStore;
class GovernanceUpdates;
class RegistryAccount;
struct RegistryPublication;

// What a publication leaves: the file as rewritten, and a sentence when the
// registry kept something other than what was asked (the file records the
// registry's answer all the same, so the opener must take the new item).
struct RegistryPublished {
    GovernanceItem item;
    std::optional<std::string> notice;
};

// The process's one cache of registry copies of the project's patterns and
// the home of every operation that reads or changes them on the person's
// behalf. Main thread only; `changed` follows every change of what it shows.
class RegistryLibrary : public QObject {
    Q_OBJECT

public:
    struct Services {
        Clock &clock;
        // The publication journal's folder.
        std::filesystem::path journal;
        // Announces the files the library rewrites; may be none.
        GovernanceUpdates *updates = nullptr;
    };

    RegistryLibrary(std::unique_ptr<RegistryAccount> account, Services services);
    ~RegistryLibrary() override;

    RegistryAccount &account() const { return *m_account; }
    const std::map<std::string, RegistryPattern> &remote() const { return m_remote; }
    const std::map<std::string, std::string> &failures() const { return m_failures; }
    const std::set<std::string> &busy() const { return m_busy; }
    const std::optional<Date> &lastChecked() const { return m_lastChecked; }
    // While any publish, delete or publication check runs.
    bool publishing() const { return m_publishing > 0; }

    PatternSyncState state(const GovernanceItem &item) const;
    bool canEdit(const GovernanceItem &item) const;

    // Fetches the copies of the listed linked patterns one at a time in id
    // order, skipping ids another operation holds; never throws.
    QCoro::Task<void> refresh(std::vector<GovernanceItem> items, CancellationToken cancellation);
    QCoro::Task<RegistryPattern> fetch(std::string id);
    // Forgets every copy and note; runs before the signed-in identity changes.
    void clear();

    QCoro::Task<RegistryPublished> publish(GovernanceItem item, GovernanceStore store, std::string visibility,
                                           std::optional<std::int64_t> reviewedVersion);
    // Deletes the author's pattern from the registry; local files stay.
    QCoro::Task<void> remove(RegistryPattern pattern);

    std::optional<RegistryPublication> pending(const GovernanceItem &item) const;
    void forgetPending(const GovernanceItem &item) const;
    // Settles a publication whose outcome was lost by reading the registry;
    // nothing is ever sent again.
    QCoro::Task<GovernanceItem> recover(GovernanceItem item, GovernanceStore store);

Q_SIGNALS:
    void changed();

private:
    class Operation;

    // The waits of the operations above: each holds only values and reaches
    // the library through `self`, which a library gone meanwhile leaves
    // empty.
    static QCoro::Task<void> refreshing(QPointer<RegistryLibrary> self, std::vector<GovernanceItem> items,
                                        CancellationToken cancellation);
    static QCoro::Task<RegistryPattern> fetching(QPointer<RegistryLibrary> self, std::string id);
    static QCoro::Task<RegistryPublished> sending(QPointer<RegistryLibrary> self, GovernanceItem item,
                                                  GovernanceStore store, std::string visibility,
                                                  std::optional<std::int64_t> reviewedVersion);
    static QCoro::Task<void> deleting(QPointer<RegistryLibrary> self, RegistryPattern pattern);
    static QCoro::Task<GovernanceItem> recovering(QPointer<RegistryLibrary> self, GovernanceItem item,
                                                  GovernanceStore store);

    std::optional<std::string> userID() const;

    std::unique_ptr<RegistryAccount> m_account;
    Services m_services;
    std::map<std::string, RegistryPattern> m_remote;
    std::map<std::string, std::string> m_failures;
    std::set<std::string> m_busy;
    std::optional<Date> m_lastChecked;
    // A count, so one operation ending never clears another's.
    int m_publishing = 0;
};

} // namespace quorl
