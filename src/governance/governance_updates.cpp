#include "governance/governance_updates.h"

#include "core/notification_hub.h"
#include "core/quorl_error.h"
#include "governance/governance_notifications.h"

namespace quorl {

GovernanceUpdates::GovernanceUpdates(NotificationHub &hub, QObject *parent) : QObject(parent), m_hub(hub) {}

void GovernanceUpdates::sync(const GovernanceStore &store)
{
    if (store.kind() != GovernanceKind::principles)
        return;
    try {
        store.syncReadme();
        if (m_readmeFailures.erase(store.project()) == 0)
            return;
    } catch (...) {
        m_readmeFailures[store.project()] = errorDescription(std::current_exception());
    }
    Q_EMIT readmeFailuresChanged();
}

void GovernanceUpdates::record(const std::optional<GovernanceItem> &item,
                               const std::optional<std::filesystem::path> &old, const GovernanceStore &store)
{
    sync(store);
    if (old && (!item || item->url != *old)) {
        m_mutation = GovernanceMutation{*old, item};
        m_hub.post(governanceMovedNotification, this);
        m_mutation.reset();
    }
    m_hub.post(governanceSavedNotification, nullptr);
}

} // namespace quorl
