#include "conversations/show_place.h"

#include "record/show.h"
#include "record/surface.h"

namespace quorl {

ShowPlace ShowPlace::of(const Show &show, const Surface &surface)
{
    ShowPlace place;
    if (surface.kind == SurfaceKind::phone || surface.kind == SurfaceKind::simulator)
        place.device = surface.target;
    else
        place.address = show.address ? *show.address : surface.target;
    place.browser = surface.browser;
    place.browserProfile = surface.browserProfile;
    return place;
}

} // namespace quorl
