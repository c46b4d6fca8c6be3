#pragma once

#include <cmath>

namespace quorl {

// A length of the kit's metrics (often a base size × 1.2) in whole pixels,
// for the layouts that place by pixel.
inline int px(double length)
{
    return int(std::lround(length));
}

} // namespace quorl
