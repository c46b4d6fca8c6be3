#pragma once

#include <future>
#include <string>
#include <vector>

namespace quorl {

// The files of a question to the matcher while they are still being
// gathered, given once known (or the failure that gathering them met), so
// the matcher gets ready in the meantime.
using PendingFiles = std::future<std::vector<std::string>>;

} // namespace quorl
