#pragma once

#include "governance/governance_item.h"

#include <string>

namespace quorl {

// What the document window's More menu offers, from the state of its edit
// buffer, the file's git change and the git model.
struct GovernanceMenuState {
    // "Copy as new pattern", for patterns only.
    bool copyShown = false;
    // "Registry copy…", for a file linked to the registry.
    bool registryShown = false;
    bool renameEnabled = false;
    bool commitEnabled = false;
    bool trashEnabled = false;

    bool operator==(const GovernanceMenuState &) const = default;
};

struct GovernanceMenuInputs {
    GovernanceKind kind = GovernanceKind::patterns;
    bool linked = false;
    bool owned = false;
    bool locked = false;
    bool missing = false;
    // The file has a pending git change.
    bool changed = false;
    bool gitBusy = false;
};

GovernanceMenuState governanceMenuState(const GovernanceMenuInputs &inputs);

// Save is offered for an unsaved draft the person may write now.
bool governanceCanSave(bool dirty, bool owned, bool locked);

// "Update Quorl patterns" or "Update Quorl principles".
std::string governanceCommitMessage(GovernanceKind kind);

} // namespace quorl
