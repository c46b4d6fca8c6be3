#pragma once

#include "governance/governance_item.h"
#include "registry/pattern_sync_state.h"
#include "registry/registry_pattern.h"

#include <optional>
#include <string>

namespace quorl {

// Everything the review window draws from, at one moment.
struct RegistryReviewInputs {
    std::optional<GovernanceItem> item = {};
    // The registry copy this window loaded.
    std::optional<RegistryPattern> remote = {};
    // The library's cached copy for the item's registry id, if any.
    std::optional<RegistryPattern> cached = {};
    // The signed-in person; none while signed out.
    std::optional<std::string> userId = {};
    // The library's state of the item; only `synced` counts here.
    PatternSyncState syncState = PatternSyncState::unchecked;
    std::string visibility = "public";
    std::optional<std::string> error = {};
    bool busy = false;
    bool pending = false;
};

struct RegistryReviewButton {
    bool shown = false;
    bool enabled = false;
    std::string title;
};

// What the review window shows, derived afresh at every redraw; the view
// only draws it.
struct RegistryReviewShape {
    // The publish layout (560 wide) rather than the side-by-side review.
    bool publishing = false;
    // There is something to publish.
    bool changed = false;
    // The signed-in person may publish this pattern.
    bool canPublish = false;

    std::string heading;
    std::optional<std::string> title;
    // "Publish to" in front of the identity while publishing.
    std::optional<std::string> accountLabel;
    std::optional<std::string> byline;
    std::optional<std::string> versionLine;
    std::optional<std::string> descriptionWarning;
    bool localColumn = false;
    bool remoteColumn = false;
    bool visibilityPicker = false;
    std::string visibilityNote;
    bool pendingRow = false;
    bool takeNote = false;

    bool cancelEnabled = true;
    bool progress = false;
    RegistryReviewButton website;
    RegistryReviewButton remove;
    RegistryReviewButton takeOrAdd;
    RegistryReviewButton publish;
    // "Check publication" and "Allow another publish…" of the pending row.
    bool pendingButtonsEnabled = false;
};

RegistryReviewShape registryReviewShape(const RegistryReviewInputs &inputs);

// "Public", "Private": each word's first letter capitalised.
std::string registryVisibilityWords(const std::string &visibility);

} // namespace quorl
