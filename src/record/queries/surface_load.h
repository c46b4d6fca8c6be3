#pragma once

#include "record/setup/surface.h"
#include "record/types/show.h"

#include <cstdint>
#include <vector>

namespace quorl {

// How busy one surface is: the shows waiting for a verdict on it, split
// into those in its slots now and those queued behind them, earliest shown
// first.
struct SurfaceLoad {
    Surface surface;
    std::vector<Show> showing;
    std::vector<Show> queued;

    // Keeps the live shows of `waiting` that are on the surface and have no
    // verdict yet.
    SurfaceLoad(Surface surface, const std::vector<Show> &waiting);

    // How many of so many waiting shows hold one of the slots; the rest
    // queue behind them.
    static std::size_t held(std::int64_t slots, std::size_t waiting);

    std::int64_t slotsInUse() const { return std::int64_t(showing.size()); }
    std::int64_t slotsFree() const;
};

} // namespace quorl
