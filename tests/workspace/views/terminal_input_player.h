#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quorl {

// Plays a fuzzer's input on a fresh terminal screen of 10 by 40 and says
// what went wrong, or nothing. The input is a run of steps: a byte below
// 0xc0 is a read of the next that many bytes and one more; any other a
// resize to its low six bits and one rows and the next byte and two
// columns. The cursor is looked at after every step, the scrolling region
// too at the end.
std::string playTerminalInput(const std::uint8_t *data, std::size_t size);

} // namespace quorl
