#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace quorl {

struct GovernanceItem;
struct RegistryPattern;

// How a local pattern file stands against its registry copy.
enum class PatternSyncState { local, synced, modified, update, conflict, unchecked };

inline constexpr std::array<PatternSyncState, 6> allPatternSyncStates{
    PatternSyncState::local,  PatternSyncState::synced,   PatternSyncState::modified,
    PatternSyncState::update, PatternSyncState::conflict, PatternSyncState::unchecked};

// The state's label, which is also its stored text.
std::string_view rawValue(PatternSyncState state);
std::optional<PatternSyncState> patternSyncStateFromRaw(std::string_view text);

// The state of a file given its registry copy, when one was fetched.
PatternSyncState resolvePatternSyncState(const GovernanceItem &item, const RegistryPattern *remote);

// A phrase for `count` files in the state: "3 to publish", "1 update to pull".
std::string patternSyncCount(PatternSyncState state, long long count);

} // namespace quorl
