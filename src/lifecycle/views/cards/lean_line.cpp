#include "lifecycle/views/cards/lean_line.h"

#include "lifecycle/models/lean_story.h"
#include "lifecycle/views/bars/segment_look.h"
#include "lifecycle/views/bars/stage_pill.h"
#include "lifecycle/views/cards/card_frame.h"
#include "lifecycle/views/cards/input_chip.h"
#include "lifecycle/views/cards/story_cards.h"
#include "widgets/cards/card_surface.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/view_lengths.h"
#include "widgets/text/elided_label.h"
#include "widgets/text/themed_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace quorl::LifecycleParts {

namespace {

QWidget *planningRow(const LeanStory &story, const LeanStory::Label &label)
{
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(7.68));
    row->addWidget(new ElidedLabel(QString::fromStdString(story.title), LifecycleStyle::foreground,
                                   QuorlTheme::font(12, QFont::Medium)),
                   1);
    if (story.input) {
        auto *chip = new InputChip(*story.input, std::nullopt, true, std::nullopt, false, std::nullopt);
        chip->setToolTip(QString::fromStdString(story.inputHelp.value_or(std::string())));
        row->addWidget(chip);
    }
    row->addWidget(new StagePill(QString::fromStdString(label.text), label.state, content));
    auto *time = new ThemedLabel(QString::fromStdString(story.time), LifecycleStyle::mutedForeground,
                                 QuorlTheme::font(11));
    time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    time->setMinimumWidth(px(52.8));
    time->setToolTip(QString::fromStdString(story.timeHelp));
    row->addWidget(time);
    return new CardSurface(content, true, false);
}

} // namespace

LeanLine::LeanLine(const LeanStory &story, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("leanLine"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    QWidget *shown = nullptr;
    if (const auto *segments = std::get_if<std::vector<StageSegment>>(&story.bar)) {
        shown = leanCard({story.title, story.input, *segments, story.time, story.timeHelp, story.warnings});
        shown->setToolTip(QString::fromStdString(story.inputHelp.value_or(story.title)));
    } else {
        shown = planningRow(story, std::get<LeanStory::Label>(story.bar));
        shown->setToolTip(QString::fromStdString(story.title));
    }
    setAssistiveName(*shown, QString::fromStdString(story.title));
    column->addWidget(shown);
}

} // namespace quorl::LifecycleParts
