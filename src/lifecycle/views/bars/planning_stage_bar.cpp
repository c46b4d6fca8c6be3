#include "lifecycle/views/bars/planning_stage_bar.h"

#include "widgets/style/assistive_names.h"

#include <QHBoxLayout>

#include <algorithm>

namespace quorl {

namespace {

std::optional<std::size_t> currentIndex(const std::vector<PlanningStageBar::Segment> &segments)
{
    const auto found = std::find_if(segments.begin(), segments.end(),
                                    [](const PlanningStageBar::Segment &segment) { return segment.isCurrent; });
    if (found == segments.end())
        return std::nullopt;
    return std::size_t(found - segments.begin());
}

} // namespace

PlanningStageBar::PlanningStageBar(std::vector<Segment> segments, StageBarForm form, QWidget *parent)
    : SegmentBar(parent)
{
    if (form == StageBarForm::full)
        drawFull(segments);
    else
        drawPill(segments);
    describePieces();
    setAssistiveName(*this, QStringLiteral("Stage: ") + QString::fromStdString(nowText(segments)));
}

std::string PlanningStageBar::nowText(const std::vector<Segment> &segments)
{
    if (segments.empty())
        return {};
    if (const std::optional<std::size_t> current = currentIndex(segments))
        return segments[*current].label.value_or(segments[*current].name);
    return segments.back().name;
}

void PlanningStageBar::drawFull(const std::vector<Segment> &segments)
{
    const std::optional<std::size_t> current = currentIndex(segments);
    std::vector<Block> blocks;
    for (std::size_t index = 0; index < segments.size(); ++index) {
        const Segment &segment = segments[index];
        const bool now = index == current;
        blocks.push_back({QString::fromStdString(now && segment.label ? *segment.label : segment.name),
                          segment.state, now, QString::fromStdString(segment.label.value_or(segment.name)),
                          now ? 1.6 : 1.0});
    }
    drawBlocks(blocks);
}

void PlanningStageBar::drawPill(const std::vector<Segment> &segments)
{
    const std::optional<std::size_t> current = currentIndex(segments);
    const SegmentState state = current ? segments[*current].state : SegmentState::done;
    SegmentPiece piece;
    piece.text = QString::fromStdString(nowText(segments));
    piece.label = {state, true, false};
    piece.capsule = true;
    piece.height = 14;
    piece.pulses = state == SegmentState::running;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addItem(add(std::move(piece)));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

} // namespace quorl
