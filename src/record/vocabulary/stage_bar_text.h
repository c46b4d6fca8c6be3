#pragma once

#include "record/types/stage_segment.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

// The texts a stage bar and its neighbours show for a list of segments.
// `parts` are the names of the story's subtasks or the epic's phases, by
// their index.
struct StageBarText {
    // The first current segment, else the last one; none for no segments.
    static std::optional<std::size_t> nowIndex(const std::vector<StageSegment> &segments);
    // "Phase n" for a phase segment, else the stage's title.
    static std::string name(const StageSegment &segment);
    // The compressed bar's one text: a current phase's or release stage's
    // label, else the title of the stage where the subject stands.
    static std::string compressed(const std::vector<StageSegment> &segments);
    // The short bar's text, "Phase 2 · 3 of 5" for a current phase.
    static std::string shortText(const std::vector<StageSegment> &segments);
    // The label drawn on segment `index` of the full bar; the index is one
    // of the list's.
    static std::string full(const std::vector<StageSegment> &segments, std::size_t index);
    static std::string tooltip(const StageSegment &segment, const std::vector<std::string> &parts);
};

} // namespace quorl
