#include "governance/views/governance_registry_action.h"

namespace quorl {

std::optional<GovernanceRegistryAction> governanceRegistryAction(PatternSyncState state, bool mine)
{
    switch (state) {
    case PatternSyncState::local:
        return GovernanceRegistryAction{QStringLiteral("Publish\u2026"), QStringLiteral("arrow.up.circle")};
    case PatternSyncState::modified:
        return GovernanceRegistryAction{mine ? QStringLiteral("Publish\u2026") : QStringLiteral("Review\u2026"),
                                        QStringLiteral("arrow.up.circle.fill")};
    case PatternSyncState::update:
        return GovernanceRegistryAction{QStringLiteral("Update\u2026"), QStringLiteral("arrow.down.circle.fill")};
    case PatternSyncState::conflict:
        return GovernanceRegistryAction{QStringLiteral("Resolve\u2026"),
                                        QStringLiteral("arrow.up.arrow.down.circle.fill")};
    case PatternSyncState::synced:
    case PatternSyncState::unchecked:
        break;
    }
    return std::nullopt;
}

} // namespace quorl
