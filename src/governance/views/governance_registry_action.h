#pragma once

#include "registry/pattern_sync_state.h"

#include <QString>

#include <optional>

namespace quorl {

// The header's registry action of a pattern in a sync state: its title and
// symbol, none where the copies agree or were not compared.
struct GovernanceRegistryAction {
    QString title;
    QString symbol;
};
std::optional<GovernanceRegistryAction> governanceRegistryAction(PatternSyncState state, bool mine);

} // namespace quorl
