#pragma once

#include <QCoro/QCoroTask>

#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace quorl {

// The design scopes a project asks its patterns to cover: the strings of
// "activeCategories" in its settings file. None when the file is missing,
// unreadable, not an object, or the key holds anything but an array of
// strings; the settings reader keeps the read contained, bounded and to
// regular files. Blocks on the disk: call it off the main thread.
std::optional<std::set<std::string>> governanceActiveCategories(const std::filesystem::path &project);

// The same, read on a pool thread.
QCoro::Task<std::optional<std::set<std::string>>> loadGovernanceActiveCategories(std::filesystem::path project);

} // namespace quorl
