#include "registry/pattern_sync_state.h"

#include "governance/governance_item.h"
#include "registry/registry_pattern.h"

namespace quorl {

std::string_view rawValue(PatternSyncState state)
{
    switch (state) {
    case PatternSyncState::local: return "Not published";
    case PatternSyncState::synced: return "Up to date";
    case PatternSyncState::modified: return "Changes to publish";
    case PatternSyncState::update: return "Update available";
    case PatternSyncState::conflict: return "Conflict";
    case PatternSyncState::unchecked: return "Not checked";
    }
    return {};
}

std::optional<PatternSyncState> patternSyncStateFromRaw(std::string_view text)
{
    for (const PatternSyncState state : allPatternSyncStates)
        if (rawValue(state) == text)
            return state;
    return std::nullopt;
}

PatternSyncState resolvePatternSyncState(const GovernanceItem &item, const RegistryPattern *remote)
{
    if (!item.registryID)
        return PatternSyncState::local;
    const std::string bodyHash = RegistryPattern::hash(item.content);
    const std::string localMetadataHash = RegistryPattern::metadataHash(item);
    // Absent last-synced hashes never count as a change.
    const bool localChange = (item.lastSyncedHash && *item.lastSyncedHash != bodyHash)
                             || (item.lastSyncedMetadataHash && *item.lastSyncedMetadataHash != localMetadataHash);
    if (!remote || remote->id != *item.registryID)
        return localChange ? PatternSyncState::modified : PatternSyncState::unchecked;
    if (remote->version == item.version && remote->contentHash && *remote->contentHash == bodyHash
        && remote->metadataHash() == localMetadataHash)
        return PatternSyncState::synced;
    if (item.version < remote->version)
        return localChange ? PatternSyncState::conflict : PatternSyncState::update;
    if (localChange)
        return PatternSyncState::modified;
    if (remote->version != item.version || !remote->contentHash)
        return PatternSyncState::unchecked;
    if (*remote->contentHash == bodyHash)
        return PatternSyncState::modified;
    return PatternSyncState::unchecked;
}

std::string patternSyncCount(PatternSyncState state, long long count)
{
    const std::string number = std::to_string(count);
    switch (state) {
    case PatternSyncState::local: return number + " not published";
    case PatternSyncState::synced: return number + " up to date";
    case PatternSyncState::modified: return number + " to publish";
    case PatternSyncState::update: return count == 1 ? "1 update to pull" : number + " updates to pull";
    case PatternSyncState::conflict: return count == 1 ? "1 conflict" : number + " conflicts";
    case PatternSyncState::unchecked: return number + " not checked";
    }
    return number;
}

} // namespace quorl
