#pragma once

#include "record/setup/surface.h"

#include <filesystem>

namespace quorl {

// A surface whose stop ran before its story's environment closed and
// failed, with the log the run wrote.
struct SurfaceStopFailure {
    Surface surface;
    std::filesystem::path log;

    bool operator==(const SurfaceStopFailure &) const = default;
};

} // namespace quorl
