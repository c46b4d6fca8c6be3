#include "lifecycle/views/bars/stage_bar.h"

#include "record/vocabulary/stage_bar_text.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/lifecycle_style.h"

#include <QHBoxLayout>

namespace quorl {

namespace {

QString qText(const std::string &text)
{
    return QString::fromStdString(text);
}

QHBoxLayout *plainRow(QWidget *bar)
{
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    return row;
}

} // namespace

StageBar::StageBar(std::vector<StageSegment> segments, StageBarForm form, bool lean, std::vector<std::string> parts,
                   std::optional<StoryNotStarted> notStarted, QWidget *parent)
    : SegmentBar(parent), m_segments(std::move(segments)), m_lean(lean), m_parts(std::move(parts)),
      m_now(StageBarText::nowIndex(m_segments))
{
    draw(form, notStarted);
    describePieces();
}

void StageBar::draw(StageBarForm form, std::optional<StoryNotStarted> notStarted)
{
    switch (drawing(m_segments, notStarted)) {
    case Drawing::notStarted:
        drawNotStarted(*notStarted);
        return;
    case Drawing::merged:
        drawMerged();
        return;
    case Drawing::form:
        break;
    }
    switch (form) {
    case StageBarForm::full:
        drawFull();
        return;
    case StageBarForm::compressed:
        drawCompressed();
        return;
    case StageBarForm::short_:
        drawShort();
        return;
    }
}

StageBar::Drawing StageBar::drawing(const std::vector<StageSegment> &segments,
                                    std::optional<StoryNotStarted> notStarted)
{
    if (notStarted)
        return Drawing::notStarted;
    if (!segments.empty() && segments.back().stage == Stage::story(StoryStage::merged)
        && segments.back().state == SegmentState::done)
        return Drawing::merged;
    return Drawing::form;
}

void StageBar::drawFull()
{
    std::vector<Block> blocks;
    for (std::size_t index = 0; index < m_segments.size(); ++index) {
        const bool now = index == m_now;
        blocks.push_back({qText(StageBarText::full(m_segments, index)), m_segments[index].state, now,
                          qText(StageBarText::tooltip(m_segments[index], m_parts)), now ? 1.4 : 1.0});
    }
    drawBlocks(blocks);
    setAssistiveName(*this, QStringLiteral("Stage: ") + (m_now ? qText(StageBarText::full(m_segments, *m_now)) : QString()));
}

void StageBar::drawCompressed()
{
    QHBoxLayout *row = plainRow(this);
    for (std::size_t index = 0; index < m_segments.size(); ++index) {
        const StageSegment &segment = m_segments[index];
        SegmentPiece piece;
        piece.first = index == 0;
        piece.last = index + 1 == m_segments.size();
        piece.height = 14;
        piece.tooltip = qText(StageBarText::tooltip(segment, m_parts));
        if (index == m_now) {
            piece.text = qText(StageBarText::compressed(m_segments));
            piece.label = {segment.state, true, false};
            piece.fitsWidth = true;
            piece.pulses = segment.state == SegmentState::running;
        } else {
            piece.label = {segment.state, false, false};
            piece.width = 9;
        }
        row->addItem(add(std::move(piece)));
    }
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setAssistiveName(*this, QStringLiteral("Stage: ") + qText(StageBarText::compressed(m_segments)));
}

void StageBar::drawShort()
{
    const SegmentState state = m_now ? m_segments[*m_now].state : SegmentState::todo;
    SegmentPiece piece;
    piece.text = qText(m_lean ? (m_now ? StageBarText::name(m_segments[*m_now]) : std::string())
                              : StageBarText::shortText(m_segments));
    piece.label = {state, true, false};
    piece.capsule = true;
    piece.height = 14;
    piece.pulses = state == SegmentState::running;
    piece.tooltip = m_now ? qText(StageBarText::tooltip(m_segments[*m_now], m_parts)) : QString();
    const QString text = piece.text;
    plainRow(this)->addItem(add(std::move(piece)));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAssistiveName(*this, QStringLiteral("Stage: ") + text);
}

void StageBar::drawNotStarted(StoryNotStarted notStarted)
{
    const bool held = notStarted == StoryNotStarted::held;
    SegmentPiece piece;
    piece.text = held ? QStringLiteral("Held") : QStringLiteral("Ready");
    piece.label = {SegmentState::off, true, false};
    piece.textColour = held ? LifecycleStyle::amberText : LifecycleStyle::mutedForeground;
    piece.fill = SegmentPiece::Fill::none;
    piece.outlined = true;
    piece.capsule = true;
    piece.height = m_lean ? 14 : 16;
    const QString text = piece.text;
    plainRow(this)->addItem(add(std::move(piece)));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAssistiveName(*this, QStringLiteral("Stage: ") + text);
}

void StageBar::drawMerged()
{
    SegmentPiece piece;
    piece.text = QStringLiteral("Merged");
    piece.symbol = QStringLiteral("checkmark");
    piece.label = {SegmentState::done, true, false};
    piece.fill = SegmentPiece::Fill::success;
    piece.capsule = true;
    piece.height = m_lean ? 14 : 16;
    plainRow(this)->addItem(add(std::move(piece)));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAssistiveName(*this, QStringLiteral("Stage: merged"));
}

} // namespace quorl
