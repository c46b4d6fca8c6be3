#include "lifecycle/views/cards/card_frame.h"

#include "lifecycle/views/cards/input_chip.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/view_lengths.h"
#include "widgets/text/elided_label.h"
#include "widgets/text/themed_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace quorl {

namespace {

constexpr double titleSpacing = 7.2;
constexpr double chipWidest = 163.2;
constexpr double lineSpacing = 9.6;
constexpr double blockSide = 12;
constexpr double blockBottom = 4.8;
constexpr double hairlineOpacity = 0.7;

} // namespace

CardFrame::Padding CardFrame::padding(bool lean)
{
    return lean ? Padding{12, 9.6, 6, 6} : Padding{12, 12, 9.6, 10.8};
}

CardFrame::CardFrame(QWidget *content, QWidget *foot, bool selected, bool lean, QWidget *parent)
    : QWidget(parent), m_selected(selected), m_lean(lean)
{
    setAttribute(Qt::WA_Hover);
    const Padding pad = padding(lean);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *padded = new QVBoxLayout;
    padded->setContentsMargins(px(pad.leading), px(pad.top), px(pad.trailing), foot ? 0 : px(pad.bottom));
    padded->addWidget(content);
    column->addLayout(padded);
    if (foot) {
        // The lines cancel the frame's side and bottom padding and reach
        // the card's edges.
        column->addSpacing(px(lineSpacing));
        column->addWidget(foot);
    }
    // A card given more height than it needs keeps its content at the top.
    column->addStretch(1);
}

std::optional<CardFrame::Tint> CardFrame::tint() const
{
    if (m_selected)
        return Tint{LifecycleStyle::header, 0.14};
    if (m_hover)
        return Tint{LifecycleStyle::muted, 0.5};
    return std::nullopt;
}

CardFrame::Tint CardFrame::outline() const
{
    return m_selected ? Tint{LifecycleStyle::header, 0.7} : Tint{LifecycleStyle::border, 1};
}

void CardFrame::enterEvent(QEnterEvent *event)
{
    m_hover = true;
    update();
    QWidget::enterEvent(event);
}

void CardFrame::leaveEvent(QEvent *event)
{
    m_hover = false;
    update();
    QWidget::leaveEvent(event);
}

void CardFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &colours = palette();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(LifecycleStyle::card.in(colours));
    painter.drawRoundedRect(box, radius, radius);
    if (const std::optional<Tint> upper = tint()) {
        painter.setBrush(faded(upper->colour.in(colours), upper->opacity));
        painter.drawRoundedRect(box, radius, radius);
    }
    const Tint line = outline();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(faded(line.colour.in(colours), line.opacity), 1));
    painter.drawRoundedRect(box, radius, radius);
}

QWidget *CardTitle::chipOf(const std::optional<InputChipModel> &chip, std::function<void(const QUuid &)> openInput)
{
    if (!chip)
        return nullptr;
    return new InputChipButton(*chip, true, chipWidest, std::move(openInput));
}

CardTitle::CardTitle(const QString &title, ThemeColour colour, QWidget *trailing, QWidget *parent)
    : QWidget(parent), m_title(new ThemedLabel(title, colour, QuorlTheme::font(15.6, QFont::DemiBold), this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(titleSpacing));
    m_title->setWordWrap(true);
    // The title gives way to the trailing item, and keeps its height for
    // the width it gets: without the flag a card is as tall as its title
    // wrapped at the label's own preferred width.
    QSizePolicy giving(QSizePolicy::Ignored, QSizePolicy::Preferred);
    giving.setHeightForWidth(true);
    m_title->setSizePolicy(giving);
    row->addWidget(m_title, 1, Qt::AlignTop);
    if (trailing) {
        auto *lowered = new QVBoxLayout;
        lowered->setContentsMargins(0, 1, 0, 0);
        lowered->addWidget(trailing);
        lowered->addStretch();
        trailing->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        row->addLayout(lowered);
    }
}

ThemeColour CardLines::stageColour(const CardLine &line)
{
    if (line.finished)
        return LifecycleStyle::successText;
    if (line.yours)
        return LifecycleStyle::amberStage;
    return LifecycleStyle::mutedForeground;
}

CardLines::CardLines(const std::vector<CardLine> &lines, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(px(blockSide), 0, px(blockSide), px(blockBottom));
    column->setSpacing(0);
    for (const CardLine &line : lines) {
        auto *row = new QWidget(this);
        auto *pair = new QHBoxLayout(row);
        pair->setContentsMargins(0, m_rows.empty() ? 5 : 3, 0, 3);
        pair->setSpacing(px(9.6));
        auto *name = new ElidedLabel(QString::fromStdString(line.name),
                                     line.finished ? LifecycleStyle::mutedForeground : LifecycleStyle::foreground,
                                     QuorlTheme::font(11), row);
        auto *stage = new ThemedLabel(QString::fromStdString(line.stage), stageColour(line),
                                      QuorlTheme::font(10.5, line.yours ? QFont::Medium : QFont::Normal), row);
        stage->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        pair->addWidget(name, 1, Qt::AlignBaseline);
        pair->addWidget(stage, 0, Qt::AlignBaseline);
        column->addWidget(row);
        m_rows.push_back(row);
    }
}

void CardLines::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor hairline = faded(LifecycleStyle::border.in(palette()), hairlineOpacity);
    painter.fillRect(QRect(0, 0, width(), 1), hairline);
    for (std::size_t index = 1; index < m_rows.size(); ++index) {
        const QRect row = m_rows[index]->geometry();
        painter.fillRect(QRect(row.left(), row.top(), row.width(), 1), hairline);
    }
}

} // namespace quorl
