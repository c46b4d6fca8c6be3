#pragma once

#include "lifecycle/views/segment_view.h"
#include "lifecycle/views/stage_bar.h"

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
    struct Segment {
        std::string name;
        SegmentState state;
        // Shown instead of the name while the step is current.
        std::optional<std::string> label;
        bool isCurrent;

        bool operator==(const Segment &) const = default;
    };

    PlanningStageBar(std::vector<Segment> segments, StageBarForm form, QWidget *parent = nullptr);

    // The current step's label or name, else the last step's name.
    static std::string nowText(const std::vector<Segment> &segments);

private:
    void drawFull(const std::vector<Segment> &segments);
    void drawPill(const std::vector<Segment> &segments);
};

} // namespace quorl
