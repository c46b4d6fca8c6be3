#pragma once

#include <chrono>

namespace quorl {

// A point in time. Stored forms keep milliseconds (the record) or fractional
// seconds (the state files); the clock itself is finer.
using Date = std::chrono::system_clock::time_point;
using Duration = std::chrono::milliseconds;

} // namespace quorl
