#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quorl::testing {

// Git's trimmed output in the folder, committing as Ann; fails the test on
// an error.
std::string gitIn(const std::filesystem::path &folder, const std::vector<std::string> &arguments);

} // namespace quorl::testing
