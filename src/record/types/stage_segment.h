#pragma once

#include "record/types/stage.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quorl {

// The state of one segment of a stage bar. Its texts are for views and
// snapshots; the record never stores them.
enum class SegmentState { done, current, running, next, todo, off, failed };

std::string_view text(SegmentState state);
// No state for any text but the seven.
std::optional<SegmentState> segmentStateFromText(std::string_view text);

// One segment of a story's or an epic's stage bar. A subtask or phase
// segment carries the piece's 0-based index among the ordered pieces.
struct StageSegment {
    Stage stage;
    std::optional<std::int64_t> subtaskIndex;
    std::optional<std::int64_t> phaseIndex;
    SegmentState state;
    std::string label;
    // True on at most one segment of a bar: where the subject stands now.
    bool isCurrent;

    bool operator==(const StageSegment &) const = default;
};

} // namespace quorl

template<>
struct std::hash<quorl::StageSegment> {
    std::size_t operator()(const quorl::StageSegment &segment) const noexcept;
};
