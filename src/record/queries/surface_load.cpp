#include "record/queries/surface_load.h"

#include <algorithm>
#include <utility>

namespace quorl {

SurfaceLoad::SurfaceLoad(Surface surface, const std::vector<Show> &waiting) : surface(std::move(surface))
{
    std::vector<std::pair<std::size_t, const Show *>> kept;
    for (std::size_t position = 0; position < waiting.size(); ++position) {
        const Show &show = waiting[position];
        if (show.surfaceID == this->surface.id && !show.verdict && !show.deletedAt)
            kept.emplace_back(position, &show);
    }
    // The position in the key keeps shows of one instant in the order given.
    std::sort(kept.begin(), kept.end(), [](const auto &lhs, const auto &rhs) {
        if (lhs.second->shownAt != rhs.second->shownAt)
            return lhs.second->shownAt < rhs.second->shownAt;
        return lhs.first < rhs.first;
    });
    const std::size_t inSlots = held(this->surface.slots, kept.size());
    for (const auto &[position, show] : kept)
        (showing.size() < inSlots ? showing : queued).push_back(*show);
}

std::size_t SurfaceLoad::held(std::int64_t slots, std::size_t waiting)
{
    return std::min(waiting, std::size_t(std::max<std::int64_t>(slots, 0)));
}

std::int64_t SurfaceLoad::slotsFree() const
{
    return std::max<std::int64_t>(surface.slots - slotsInUse(), 0);
}

} // namespace quorl
