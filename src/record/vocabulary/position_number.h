#pragma once

#include <cstdint>

namespace quorl {

// The number a person reads for a phase or a subtask: its stored position
// counted from 1. Nothing bounds a stored position, and another program may
// leave one at the largest integer; that one shares the largest number
// rather than overflowing.
std::int64_t positionNumber(std::int64_t position);

} // namespace quorl
