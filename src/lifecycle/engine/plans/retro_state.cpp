#include "lifecycle/engine/plans/retro_state.h"

namespace quorl {

std::string title(RetroState state)
{
    switch (state) {
    case RetroState::notStarted:
        return "Not started";
    case RetroState::writing:
        return "Writing";
    case RetroState::heldByLimit:
        return "Held by a limit";
    case RetroState::stopped:
        return "Stopped";
    }
    return "";
}

std::string noteText(RetroState state)
{
    switch (state) {
    case RetroState::notStarted:
        return "its retro has not started";
    case RetroState::writing:
        return "writing its report card";
    case RetroState::heldByLimit:
        return "its retro is held by a usage limit";
    case RetroState::stopped:
        return "its retro stopped without a report card";
    }
    return "";
}

} // namespace quorl
