#include "lifecycle/views/lean_line.h"

#include "lifecycle/views/card_frame.h"
#include "lifecycle/views/card_surface.h"
#include "lifecycle/views/elided_label.h"
#include "lifecycle/views/input_chip.h"
#include "lifecycle/views/lean_story.h"
#include "lifecycle/views/lifecycle_style.h"
#include "lifecycle/views/segment_look.h"
#include "lifecycle/views/story_cards.h"
#include "lifecycle/views/themed_label.h"
#include "lifecycle/views/view_lengths.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace quorl::LifecycleParts {

namespace {

// The one stage pill of an item still in planning: upper-case text on a
// capsule in its state's colour, never narrowed.
class StagePill final : public QWidget {
public:
    StagePill(const QString &text, SegmentState state, QWidget *parent)
        : QWidget(parent), m_text(text), m_look{state, true, false}
    {
        setObjectName(QStringLiteral("stagePill"));
        setFont(m_look.font());
        setFixedSize(sizeHint());
    }
    QSize sizeHint() const override
    {
        return {int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_text.toUpper()) + 16)), 14};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill(m_look.state, palette()));
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.setPen(m_look.colour(palette()));
        painter.drawText(rect(), Qt::AlignCenter, m_text.toUpper());
    }

private:
    QString m_text;
    SegmentLabel m_look;
};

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
    shown->setAccessibleName(QString::fromStdString(story.title));
    column->addWidget(shown);
}

} // namespace quorl::LifecycleParts
