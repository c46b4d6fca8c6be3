#pragma once

#include "record/types/stage_segment.h"

#include <optional>
#include <string>
#include <vector>

namespace quorl::testing {

// Stage segments written as the segment builder makes them, for the bar
// tests and the screens.
inline StageSegment segment(Stage stage, SegmentState state, bool current = false, std::string label = {},
                            std::optional<std::int64_t> subtask = std::nullopt,
                            std::optional<std::int64_t> phase = std::nullopt)
{
    if (label.empty())
        label = stage.title();
    return {stage, subtask, phase, state, std::move(label), current};
}

inline StageSegment story(StoryStage stage, SegmentState state, bool current = false)
{
    return segment(Stage::story(stage), state, current);
}

inline StageSegment subtask(std::int64_t index, SegmentState state, bool current = false, std::string label = {})
{
    return segment(Stage::story(StoryStage::subtasks), state, current, std::move(label), index);
}

inline StageSegment epic(EpicStage stage, SegmentState state, bool current = false)
{
    return segment(Stage::epic(stage), state, current);
}

inline StageSegment phase(std::int64_t index, SegmentState state, bool current = false, std::string label = {})
{
    return segment(Stage::epic(EpicStage::phases), state, current, std::move(label), std::nullopt, index);
}

inline StageSegment release(ReleaseStage stage, SegmentState state, bool current = false, std::string label = {})
{
    return segment(Stage::release(stage), state, current, std::move(label));
}

// An epic with three phases, the second current: proposal, queued, the
// phases, gate, retro.
inline std::vector<StageSegment> epicInSecondPhase()
{
    return {epic(EpicStage::proposal, SegmentState::done),
            epic(EpicStage::queued, SegmentState::done),
            phase(0, SegmentState::done),
            phase(1, SegmentState::running, true, "Phase 2 of 3"),
            phase(2, SegmentState::todo),
            epic(EpicStage::gate, SegmentState::todo),
            epic(EpicStage::retro, SegmentState::todo)};
}

// A story building its second of three subtasks.
inline std::vector<StageSegment> storyInSecondSubtask()
{
    return {subtask(0, SegmentState::done),
            subtask(1, SegmentState::running, true, "Subtasks · 2 of 3"),
            subtask(2, SegmentState::todo),
            story(StoryStage::build, SegmentState::todo),
            story(StoryStage::review, SegmentState::todo),
            story(StoryStage::gate, SegmentState::todo),
            story(StoryStage::merged, SegmentState::todo)};
}

} // namespace quorl::testing
