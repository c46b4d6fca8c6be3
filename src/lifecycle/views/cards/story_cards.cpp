#include "lifecycle/views/cards/story_cards.h"

#include "lifecycle/views/bars/stage_bar.h"
#include "lifecycle/views/cards/card_frame.h"
#include "lifecycle/views/cards/card_text.h"
#include "lifecycle/views/cards/input_chip.h"
#include "lifecycle/views/cards/lifecycle_chips.h"
#include "platform/theme/symbols.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/assistive_roles.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/view_animations.h"
#include "widgets/text/elided_label.h"
#include "widgets/text/themed_label.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quorl {

namespace {

constexpr double cardSpacing = 9.6;
constexpr double symbolSize = 15;
constexpr double leanSpacing = 7.68;
constexpr double timeWidth = 52.8;
// The desktop's own orange and red, the same in both appearances.
constexpr ThemeColour systemOrange = QuorlTheme::adaptive("#ff9500", "#ff9f0a");
constexpr ThemeColour systemRed = QuorlTheme::adaptive("#ff3b30", "#ff453a");
constexpr ThemeColour working = QuorlTheme::adaptive("#3b82f6", "#3b82f6");
constexpr ThemeColour background = QuorlTheme::adaptive("#7dd3fc", "#7dd3fc");
constexpr ThemeColour reviewing = QuorlTheme::adaptive("#a78bfa", "#a78bfa");

QVBoxLayout *cardColumn(QWidget *content)
{
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(std::lround(cardSpacing)));
    return column;
}

} // namespace

StoryStatusCircle::Look StoryStatusCircle::look(StoryStatus status)
{
    switch (status) {
    case StoryStatus::upcoming:
        return {"circle", LifecycleStyle::mutedForeground, "Ready"};
    case StoryStatus::held:
        return {"pause.circle", LifecycleStyle::amberText, "Held"};
    case StoryStatus::working:
        return {"ellipsis.circle.fill", working, "Agent working"};
    case StoryStatus::background:
        return {"hourglass.circle.fill", background, "Running in the background"};
    case StoryStatus::question:
        return {"questionmark.circle.fill", systemOrange, "Question"};
    case StoryStatus::review:
        return {"eye.circle.fill", reviewing, "Ready for review"};
    case StoryStatus::failed:
        return {"exclamationmark.circle.fill", systemRed, "Gate failed"};
    case StoryStatus::idle:
        return {"circle.lefthalf.filled", LifecycleStyle::mutedForeground, "Underway"};
    case StoryStatus::finished:
        return {"checkmark.circle.fill", LifecycleStyle::success, "Merged"};
    }
    return {"circle", LifecycleStyle::mutedForeground, "Ready"};
}

ThemeColour StoryStatusCircle::tint(StoryStatus status)
{
    return look(status).tint;
}

QString StoryStatusCircle::label(StoryStatus status, const std::optional<InputChipModel> &chip)
{
    QString text = QString::fromLatin1(look(status).text);
    if (chip) {
        const std::optional<QString> surface =
            chip->surface ? std::optional<QString>(QString::fromStdString(*chip->surface)) : std::nullopt;
        text += QStringLiteral(" \u00b7 ") + InputChip::text(chip->kind, surface, chip->soon, std::nullopt);
    }
    return text;
}

bool StoryStatusCircle::clickable(StoryStatus status, const std::optional<InputChipModel> &chip, bool opens)
{
    return chip && chip->input && opens && (status == StoryStatus::question || status == StoryStatus::review);
}

StoryStatusCircle::StoryStatusCircle(StoryStatus status, std::optional<InputChipModel> chip, InputOpener open,
                                     QWidget *parent)
    : QWidget(parent), m_status(status), m_chip(std::move(chip)), m_open(std::move(open)),
      m_clickable(clickable(m_status, m_chip, bool(m_open))),
      m_pulse(new Pulse(this, this, m_status == StoryStatus::working))
{
    const QString text = label(m_status, m_chip);
    // What the mouse presses the keyboard reaches and presses too, and a
    // screen reader hears a button; a circle that opens nothing is only
    // its picture and label.
    if (m_clickable)
        announceAsButton(*this, text, [this] { openInput(); });
    else
        setAssistiveName(*this, text);
    setFixedSize(18, 18);
    setToolTip(m_clickable ? QStringLiteral("Open: ") + text : text);
    if (m_clickable)
        setCursor(Qt::PointingHandCursor);
}

bool StoryStatusCircle::pulsing() const
{
    return m_pulse->active();
}

void StoryStatusCircle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF symbol((width() - symbolSize) / 2, (height() - symbolSize) / 2, symbolSize, symbolSize);
    if (m_pulse->active()) {
        QPainterPath ring;
        // Inset so the widening ring stays within the circle's own square.
        ring.addEllipse(symbol.adjusted(2, 2, -2, -2));
        m_pulse->paint(painter, ring);
    }
    painter.drawImage(symbol, drawSymbol(QString::fromLatin1(look(m_status).symbol), symbolSize,
                                         tint(m_status).in(palette()), devicePixelRatioF()));
}

void StoryStatusCircle::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_clickable && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        openInput();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void StoryStatusCircle::openInput()
{
    m_open(*m_chip->input);
}

CardFrame *storyCard(const StoryCardValues &story, InputOpener openInput, std::function<void()> open, QWidget *parent)
{
    auto *content = new QWidget;
    QVBoxLayout *column = cardColumn(content);
    auto *circle = new StoryStatusCircle(story.status, story.chip, std::move(openInput));
    column->addWidget(new CardTitle(QString::fromStdString(story.title),
                                    story.status == StoryStatus::finished ? LifecycleStyle::mutedForeground
                                                                          : LifecycleStyle::foreground,
                                    circle));
    CardLines *lines = nullptr;
    if (underway(story.status)) {
        if (!story.warnings.empty())
            column->addWidget(new WarningChip(story.warnings), 0, Qt::AlignLeft);
        column->addWidget(new StageBar(story.segments, StageBarForm::compressed, false, story.parts, std::nullopt));
        if (!story.subtasks.empty())
            lines = new CardLines(story.subtasks);
    }
    auto *frame = new CardFrame(content, lines, story.selected, false, parent);
    // Announced before anything else about the card reaches assistive
    // technology, which keeps what it read first.
    if (open)
        announceAsRow(*frame, QString::fromStdString(story.title), std::move(open));
    else
        setAssistiveName(*frame, QString::fromStdString(story.title));
    return frame;
}

CardFrame *epicCard(const EpicCardValues &epic, QWidget *releasePointer, std::function<void()> open, QWidget *parent)
{
    auto *content = new QWidget;
    QVBoxLayout *column = cardColumn(content);
    column->addWidget(new CardTitle(QString::fromStdString(epic.title), LifecycleStyle::foreground,
                                    CardTitle::chipOf(epic.chip, nullptr)));
    if (!epic.warnings.empty())
        column->addWidget(new WarningChip(epic.warnings), 0, Qt::AlignLeft);
    column->addWidget(new StageBar(epic.segments, StageBarForm::compressed, false, {}, std::nullopt));
    if (epic.note) {
        column->addWidget(
            new CardText(QString::fromStdString(*epic.note), LifecycleStyle::mutedForeground, QuorlTheme::font(11)));
    }
    if (releasePointer)
        column->addWidget(releasePointer, 0, Qt::AlignLeft);
    CardLines *lines = epic.stories.empty() ? nullptr : new CardLines(epic.stories);
    auto *frame = new CardFrame(content, lines, false, false, parent);
    // Announced before anything else about the card reaches assistive
    // technology, which keeps what it read first.
    if (open)
        announceAsRow(*frame, QString::fromStdString(epic.title), std::move(open));
    else
        setAssistiveName(*frame, QString::fromStdString(epic.title));
    return frame;
}

CardFrame *leanCard(const LeanCardValues &card, QWidget *parent)
{
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(int(std::lround(leanSpacing)));
    row->addWidget(new ElidedLabel(QString::fromStdString(card.title), LifecycleStyle::foreground,
                                   QuorlTheme::font(12, QFont::Medium)),
                   1);
    if (card.input)
        row->addWidget(new InputChip(*card.input, std::nullopt, true, std::nullopt, false, std::nullopt));
    if (!card.warnings.empty())
        row->addWidget(new WarningChip(card.warnings));
    row->addWidget(new StageBar(card.segments, StageBarForm::short_, true, {}, std::nullopt));
    auto *time = new ThemedLabel(QString::fromStdString(card.time), LifecycleStyle::mutedForeground,
                                 QuorlTheme::font(11));
    time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    time->setMinimumWidth(int(std::ceil(timeWidth)));
    time->setToolTip(card.timeHelp ? QString::fromStdString(*card.timeHelp) : QString());
    row->addWidget(time);
    auto *frame = new CardFrame(content, nullptr, false, true, parent);
    frame->setToolTip(QString::fromStdString(card.title));
    setAssistiveName(*frame, QString::fromStdString(card.title));
    return frame;
}

} // namespace quorl
