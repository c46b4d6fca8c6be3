#pragma once

#include <cstddef>

namespace quorl {

// Folds one more field's hash into a running value hash (the boost mix).
inline void hashCombine(std::size_t &seed, std::size_t value)
{
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

} // namespace quorl
