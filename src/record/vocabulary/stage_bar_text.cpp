#include "record/vocabulary/stage_bar_text.h"

#include "record/queries/stage_segments.h"

#include <algorithm>

namespace quorl {

namespace {

const StageSegment *current(const std::vector<StageSegment> &segments)
{
    const auto found = std::find_if(segments.begin(), segments.end(),
                                    [](const StageSegment &segment) { return segment.isCurrent; });
    return found == segments.end() ? nullptr : &*found;
}

std::string phaseName(std::int64_t phaseIndex)
{
    return "Phase " + std::to_string(phaseIndex + 1);
}

constexpr int epicStageCount = 5;

} // namespace

std::optional<std::size_t> StageBarText::nowIndex(const std::vector<StageSegment> &segments)
{
    if (const StageSegment *segment = current(segments))
        return std::size_t(segment - segments.data());
    if (segments.empty())
        return std::nullopt;
    return segments.size() - 1;
}

std::string StageBarText::name(const StageSegment &segment)
{
    if (segment.phaseIndex)
        return phaseName(*segment.phaseIndex);
    return segment.stage.title();
}

std::string StageBarText::compressed(const std::vector<StageSegment> &segments)
{
    if (segments.empty())
        return {};
    const StageSegment *segment = current(segments);
    if (segment && (segment->phaseIndex || segment->stage.subjectKind() == StageSubjectKind::release))
        return segment->label;
    return StageSegments::compressed(segments);
}

std::string StageBarText::shortText(const std::vector<StageSegment> &segments)
{
    const StageSegment *segment = current(segments);
    if (segment && segment->phaseIndex)
        return phaseName(*segment->phaseIndex) + " · " + std::to_string(segment->stage.place()) + " of "
               + std::to_string(epicStageCount);
    return StageSegments::shortText(segments);
}

std::string StageBarText::full(const std::vector<StageSegment> &segments, std::size_t index)
{
    const StageSegment &segment = segments.at(index);
    if (segment.subtaskIndex) {
        // A run of subtask segments names either the current subtask, on
        // its own segment, or the stage once, on the first segment.
        if (segment.isCurrent)
            return segment.label;
        const bool anyCurrent = std::any_of(segments.begin(), segments.end(), [](const StageSegment &other) {
            return other.subtaskIndex && other.isCurrent;
        });
        if (anyCurrent || *segment.subtaskIndex != 0)
            return {};
        return segment.stage.title();
    }
    if (segment.phaseIndex)
        return segment.isCurrent ? segment.label : name(segment);
    return segment.stage.title();
}

std::string StageBarText::tooltip(const StageSegment &segment, const std::vector<std::string> &parts)
{
    if (segment.state == SegmentState::off)
        return segment.stage.title() + " · none";
    const std::optional<std::int64_t> part = segment.subtaskIndex ? segment.subtaskIndex : segment.phaseIndex;
    if (!part || *part < 0 || std::size_t(*part) >= parts.size())
        return name(segment);
    return segment.stage.title() + " · " + parts[std::size_t(*part)];
}

} // namespace quorl
