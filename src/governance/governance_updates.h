#pragma once

#include "governance/governance_store.h"

#include <QObject>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace quorl {

class NotificationHub;

// Follows every change the program makes to a library: rewrites the
// README's principles table, remembers per project a rewrite that failed,
// and announces the change. One per process, on the main thread.
class GovernanceUpdates : public QObject {
    Q_OBJECT

public:
    explicit GovernanceUpdates(NotificationHub &hub, QObject *parent = nullptr);

    // For each project whose last README rewrite failed, its sentence.
    const std::map<std::filesystem::path, std::string> &readmeFailures() const { return m_readmeFailures; }
    // The moved file being announced; set only while the moved notification
    // is delivered, whose sender is this object.
    const std::optional<GovernanceMutation> &mutation() const { return m_mutation; }

    // Rewrites the README table of a principles store and records how it
    // went; never throws, since the library change itself is done.
    void sync(const GovernanceStore &store);
    // A library change: `item` as it now is (none when the file is gone),
    // `old` where the file was before.
    void record(const std::optional<GovernanceItem> &item, const std::optional<std::filesystem::path> &old,
                const GovernanceStore &store);

Q_SIGNALS:
    void readmeFailuresChanged();

private:
    NotificationHub &m_hub;
    std::map<std::filesystem::path, std::string> m_readmeFailures;
    std::optional<GovernanceMutation> m_mutation;
};

} // namespace quorl
