#pragma once

#include "record/types/stage_segment.h"

#include <string>
#include <vector>

namespace quorl {

struct EpicProgress;
struct StoryProgress;

// The stage bars of stories and epics and their one-line texts. Pure
// functions of what they are handed; they filter soft-deleted records,
// voided completions and answered inputs again themselves.
struct StageSegments {
    // Subtasks (one segment per subtask), Build, Review, Gate, Merged.
    static std::vector<StageSegment> story(const StoryProgress &progress);
    // Proposal, Queued, Phases (one segment per phase), Gate, Retro.
    static std::vector<StageSegment> epic(const EpicProgress &progress);

    // The title of the stage where the subject stands.
    static std::string compressed(const std::vector<StageSegment> &segments);
    // That title with the stage's place among the bar's stages
    // ("Subtasks · 1 of 5").
    static std::string shortText(const std::vector<StageSegment> &segments);
};

} // namespace quorl
