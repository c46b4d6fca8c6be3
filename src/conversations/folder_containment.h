#pragma once

#include <filesystem>

namespace quorl {

// The path with "." and ".." taken by name first, so no link can be climbed
// out of by name, then every symbolic link that exists followed; empty when
// that fails.
std::filesystem::path resolvedPath(const std::filesystem::path &path);

// Whether `item` lies below `folder`, both already resolved: the folder's
// path and a "/" begin the item's, so the folder itself is not below it.
bool liesBelow(const std::filesystem::path &item, const std::filesystem::path &folder);

} // namespace quorl
