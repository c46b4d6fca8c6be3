#include "lifecycle/views/planning_stage_bar.h"

#include "lifecycle/views/weighted_row.h"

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
    setAccessibleName(QStringLiteral("Stage: ") + QString::fromStdString(nowText(segments)));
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
    auto *row = new WeightedRow(2, this);
    for (std::size_t index = 0; index < segments.size(); ++index) {
        const Segment &segment = segments[index];
        const bool now = index == current;
        SegmentPiece piece;
        piece.text = QString::fromStdString(now && segment.label ? *segment.label : segment.name);
        piece.label = {segment.state, now, true};
        piece.first = index == 0;
        piece.last = index + 1 == segments.size();
        piece.height = 16;
        piece.fitsWidth = true;
        piece.pulses = now && segment.state == SegmentState::running;
        piece.tooltip = QString::fromStdString(segment.label.value_or(segment.name));
        row->addWidget(add(std::move(piece)), now ? 1.6 : 1.0);
    }
    setFixedHeight(16);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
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
    row->addWidget(add(std::move(piece)));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

} // namespace quorl
