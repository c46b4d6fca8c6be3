#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace quorl {

// The folder a user base-directory variable such as XDG_DATA_HOME or
// XDG_CONFIG_HOME names, or `fallback` when the variable is unset, empty or
// a relative path. A relative folder would be taken from wherever Quorl was
// started, so each start from another folder would find other settings and
// state; the desktop's rule is to ignore it.
std::filesystem::path userBaseFolder(const std::map<std::string, std::string> &environment,
                                     const std::string &variable, const std::filesystem::path &fallback);

} // namespace quorl
