#pragma once

#include "lifecycle/models/planning_stage_segment.h"
#include "lifecycle/views/bars/segment_view.h"
#include "lifecycle/views/bars/stage_bar.h"

#include <optional>
#include <string>
#include <vector>

namespace quorl {

// The stage bar of a Planning item before it is a story: named steps that
// the page prepares, drawn like a stage bar, the current step wider. The
// compressed and short forms are one pill.
class PlanningStageBar final : public SegmentBar {
    Q_OBJECT
public:
    using Segment = PlanningStageSegment;

    PlanningStageBar(std::vector<Segment> segments, StageBarForm form, QWidget *parent = nullptr);

    // The current step's label or name, else the last step's name.
    static std::string nowText(const std::vector<Segment> &segments);

private:
    void drawFull(const std::vector<Segment> &segments);
    void drawPill(const std::vector<Segment> &segments);
};

} // namespace quorl
