#pragma once

#include "record/types/stage_segment.h"

#include <optional>
#include <string>

namespace quorl {

// One named step of a Planning item's stage bar, as the page prepares it
// for the bar to draw.
struct PlanningStageSegment {
    std::string name;
    SegmentState state;
    // Shown instead of the name while the step is current.
    std::optional<std::string> label;
    bool isCurrent;

    bool operator==(const PlanningStageSegment &) const = default;
};

} // namespace quorl
