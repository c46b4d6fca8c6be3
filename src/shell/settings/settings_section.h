#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quorl {

// The sections of the settings window, in sidebar order. The raw value is
// what `AppShared::requestedSettingsSection` holds.
enum class SettingsSection { general, accounts, agents, context, addOns, storage, debug, about };

namespace SettingsSections {

const std::vector<SettingsSection> &all();
// Every section in order; Debug only when the shipped registry configuration
// names a test API address.
std::vector<SettingsSection> visible(bool registryHasTestAPI);

std::string rawValue(SettingsSection section);
std::optional<SettingsSection> fromRawValue(const std::string &raw);
std::string title(SettingsSection section);
// The symbol table's name of the sidebar icon.
std::string symbol(SettingsSection section);
std::string subtitle(SettingsSection section);

} // namespace SettingsSections

} // namespace quorl
