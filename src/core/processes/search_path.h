#pragma once

#include <map>
#include <string>
#include <vector>

namespace quorl {

// The paths a program called `name` would have in each folder of the
// environment's PATH, in its order; empty folders are skipped.
std::vector<std::string> onSearchPath(const std::map<std::string, std::string> &environment, const std::string &name);

} // namespace quorl
