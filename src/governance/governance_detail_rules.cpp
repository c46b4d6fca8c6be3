#include "governance/governance_detail_rules.h"

namespace quorl {

GovernanceMenuState governanceMenuState(const GovernanceMenuInputs &inputs)
{
    GovernanceMenuState state;
    state.copyShown = inputs.kind == GovernanceKind::patterns;
    state.registryShown = inputs.linked;
    state.renameEnabled = inputs.owned && !inputs.locked;
    state.commitEnabled = inputs.changed && !inputs.missing && !inputs.locked && !inputs.gitBusy;
    state.trashEnabled = !inputs.missing && !inputs.locked;
    return state;
}

bool governanceCanSave(bool dirty, bool owned, bool locked)
{
    return dirty && owned && !locked;
}

std::string governanceCommitMessage(GovernanceKind kind)
{
    return "Update Quorl " + std::string(governanceKindRawValue(kind));
}

} // namespace quorl
