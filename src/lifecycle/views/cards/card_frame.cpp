#include "lifecycle/views/cards/card_frame.h"

#include "lifecycle/views/cards/card_text.h"
#include "lifecycle/views/cards/input_chip.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/view_lengths.h"
#include "widgets/text/measured_part.h"
#include "widgets/text/themed_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPaintEvent>
#include <QPainterPath>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace quorl {

namespace {

constexpr double titleSpacing = 7.2;
constexpr double chipWidest = 163.2;
constexpr double lineSpacing = 9.6;
constexpr double blockSide = 12;
constexpr double blockBottom = 4.8;
constexpr double hairlineOpacity = 0.7;
// A line's margins above (the first line's is deeper) and below, and the
// gap between its name and its stage word.
constexpr int firstLineTop = 5;
constexpr int lineTop = 3;
constexpr int lineBottom = 3;
constexpr double nameGap = 9.6;
// The name cut short or not, the line's two texts sit at their middles.
constexpr auto nameAlignment = Qt::AlignLeft | Qt::AlignVCenter;
constexpr auto stageAlignment = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextForceLeftToRight;

QFont cardLineNameFont()
{
    return QuorlTheme::font(11);
}

QFont cardLineStageFont(bool yours)
{
    return QuorlTheme::font(10.5, yours ? QFont::Medium : QFont::Normal);
}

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
    : QWidget(parent), m_title(new CardText(title, colour, QuorlTheme::font(15.6, QFont::DemiBold), this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(titleSpacing));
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
    QStringList read;
    for (const CardLine &line : lines) {
        QString name = QString::fromStdString(line.name);
        // A line break would start a second line.
        name.replace(QLatin1Char('\n'), QLatin1Char(' '));
        const QString stage = QString::fromStdString(line.stage);
        read << (stage.isEmpty() ? name : name + QStringLiteral(": ") + stage);
        // Measured and cut at its start only: a name of a megabyte was
        // measured whole at each paint of the card.
        m_lines.push_back(Line{measuredPart(name), stage,
                               line.finished ? LifecycleStyle::mutedForeground : LifecycleStyle::foreground,
                               stageColour(line), line.yours});
    }
    // Drawn, the lines are no widgets assistive technology could read.
    setAssistiveName(*this, read.join(QStringLiteral("; ")));
}

void CardLines::measure() const
{
    if (m_measured)
        return;
    m_measured = true;
    const QFontMetrics name(cardLineNameFont().resolve(font()), this);
    const std::array<QFontMetrics, 2> stage{QFontMetrics(cardLineStageFont(false).resolve(font()), this),
                                            QFontMetrics(cardLineStageFont(true).resolve(font()), this)};
    m_nameHeight = name.height();
    int widest = 0;
    int least = 0;
    int height = 0;
    for (std::size_t index = 0; index < m_lines.size(); ++index) {
        Line &line = m_lines[index];
        line.nameWidth = name.horizontalAdvance(line.name) + 1;
        const QFontMetrics &word = stage[line.yours ? 1 : 0];
        // A line without a stage word keeps a character's room for one.
        line.stageSize = line.stage.isEmpty() ? QSize(word.averageCharWidth(), word.lineSpacing())
                                              : word.boundingRect(0, 0, 2000, 2000, Qt::AlignLeft, line.stage).size();
        line.height = (index == 0 ? firstLineTop : lineTop) + std::max(m_nameHeight, line.stageSize.height())
                    + lineBottom;
        widest = std::max(widest, line.nameWidth + px(nameGap) + line.stageSize.width());
        // The name gives way entirely, the stage word never.
        least = std::max(least, px(nameGap) + line.stageSize.width());
        height += line.height;
    }
    height += px(blockBottom);
    m_hint = QSize(2 * px(blockSide) + widest, height);
    m_least = QSize(2 * px(blockSide) + least, height);
}

QSize CardLines::sizeHint() const
{
    measure();
    return m_hint;
}

QSize CardLines::minimumSizeHint() const
{
    measure();
    return m_least;
}

void CardLines::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        m_measured = false;
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

std::vector<CardLines::Placed> CardLines::placed() const
{
    measure();
    std::vector<Placed> places;
    const int inner = width() - 2 * px(blockSide);
    int top = 0;
    for (std::size_t index = 0; index < m_lines.size(); ++index) {
        const Line &line = m_lines[index];
        const int above = index == 0 ? firstLineTop : lineTop;
        const QRect row(px(blockSide), top, inner, line.height);
        const int tall = line.height - above - lineBottom;
        const int nameWidth = std::max(0, inner - px(nameGap) - line.stageSize.width());
        const QRect name(row.left(), row.top() + above + (tall - m_nameHeight) / 2, nameWidth, m_nameHeight);
        const QRect stage(QPoint(name.right() + 1 + px(nameGap), row.top() + above + (tall - line.stageSize.height()) / 2),
                          line.stageSize);
        places.push_back({row, name, stage});
        top += line.height;
    }
    return places;
}

void CardLines::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QPalette &colours = palette();
    const QColor hairline = faded(LifecycleStyle::border.in(colours), hairlineOpacity);
    painter.fillRect(QRect(0, 0, width(), 1), hairline);
    const std::vector<Placed> places = placed();
    for (std::size_t index = 1; index < places.size(); ++index) {
        const QRect &row = places[index].row;
        painter.fillRect(QRect(row.left(), row.top(), row.width(), 1), hairline);
    }
    const QFont name = cardLineNameFont().resolve(font());
    const std::array<QFont, 2> stage{cardLineStageFont(false).resolve(font()), cardLineStageFont(true).resolve(font())};
    const QFontMetrics nameMetrics(name, this);
    // Each text stays within its own box, as a label's would. Only the
    // lines the paint reaches are laid out: a tall card in a column shows a
    // few of its lines, and laying out the rest cost most of its paint.
    const QRect reached = event->rect();
    for (std::size_t index = 0; index < places.size(); ++index) {
        const Line &line = m_lines[index];
        const Placed &place = places[index];
        if (!place.row.intersects(reached))
            continue;
        painter.setClipRect(place.name);
        painter.setFont(name);
        painter.setPen(line.nameColour.in(colours));
        // A name measured narrower than its box by a whole pixel fits as it
        // is: cutting it short would lay it out once more only to keep it.
        const bool fits = line.nameWidth - 1 < place.name.width();
        painter.drawText(place.name, nameAlignment,
                         fits ? line.name : nameMetrics.elidedText(line.name, Qt::ElideRight, place.name.width()));
        if (line.stage.isEmpty())
            continue;
        painter.setClipRect(place.stage);
        painter.setFont(stage[line.yours ? 1 : 0]);
        painter.setPen(line.stageColour.in(colours));
        painter.drawText(place.stage, stageAlignment, line.stage);
    }
}

} // namespace quorl
