#include "record/types/stage_segment.h"

#include "record/hash_combine.h"

#include <array>

namespace quorl {
namespace {

constexpr std::array<std::string_view, 7> stateTexts{"done", "current", "running", "next", "todo", "off", "failed"};

} // namespace

std::string_view text(SegmentState state)
{
    return stateTexts[static_cast<std::size_t>(state)];
}

std::optional<SegmentState> segmentStateFromText(std::string_view text)
{
    for (std::size_t index = 0; index < stateTexts.size(); ++index)
        if (stateTexts[index] == text)
            return static_cast<SegmentState>(index);
    return std::nullopt;
}

} // namespace quorl

namespace {

void hashIndex(std::size_t &seed, const std::optional<std::int64_t> &index)
{
    quorl::hashCombine(seed, std::hash<bool>()(index.has_value()));
    if (index)
        quorl::hashCombine(seed, std::hash<std::int64_t>()(*index));
}

} // namespace

std::size_t std::hash<quorl::StageSegment>::operator()(const quorl::StageSegment &segment) const noexcept
{
    std::size_t seed = std::hash<quorl::Stage>()(segment.stage);
    hashIndex(seed, segment.subtaskIndex);
    hashIndex(seed, segment.phaseIndex);
    quorl::hashCombine(seed, std::hash<quorl::SegmentState>()(segment.state));
    quorl::hashCombine(seed, std::hash<std::string>()(segment.label));
    quorl::hashCombine(seed, std::hash<bool>()(segment.isCurrent));
    return seed;
}
