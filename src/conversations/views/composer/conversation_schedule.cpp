#include "conversations/views/composer/conversation_schedule.h"

#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "conversations/views/anchored_popup.h"
#include "conversations/views/conversation_view_parts.h"
#include "conversations/views/transcript/after_change.h"
#include "conversations/views/transcript/fitted_lines.h"
#include "core/json/state_json.h"
#include "core/time/interface_locale.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/symbols.h"
#include "widgets/buttons/button_tint.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/field_face.h"
#include "widgets/style/tab_order.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorl {
namespace {

using ConversationViewParts::qt;
using ConversationViewParts::secondary;

constexpr int popupWidth = 370;
constexpr auto firstOffer = std::chrono::seconds(300);

QIcon scheduleSymbol(const QString &name, double size, const QPalette &palette)
{
    return QIcon(QPixmap::fromImage(drawSymbol(name, size, palette.color(QPalette::WindowText), 2.0)));
}

Date dateOf(const QDateTime &time)
{
    return Date(std::chrono::milliseconds(time.toMSecsSinceEpoch()));
}

QDateTime localTime(Date date)
{
    return QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count());
}

// A scheduled message's text on at most two lines, the second cut with an
// ellipsis when more would follow; the shown words stay selectable.
class ScheduledText final : public QLabel {
public:
    ScheduledText(QString whole, QWidget *parent) : QLabel(parent), m_whole(std::move(whole))
    {
        setObjectName(QStringLiteral("scheduledText"));
        setFont(QuorlTheme::font(13));
        setTextFormat(Qt::PlainText);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        setAlignment(Qt::AlignLeading | Qt::AlignTop);
        QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setText(m_whole);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return int(lines(width).size()) * fontMetrics().lineSpacing(); }
    QSize sizeHint() const override
    {
        const int width = fontMetrics().horizontalAdvance(m_whole);
        return {width, heightForWidth(width)};
    }
    QSize minimumSizeHint() const override { return {0, fontMetrics().lineSpacing()}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        setText(lines(width()).join(u'\n'));
    }

private:
    QStringList lines(int width) const { return fittedLines(m_whole, font(), width, 2); }

    QString m_whole;
};

// A scheduled message's card: the card fill in a rounded rectangle.
class ScheduledRow final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(shape, QuorlTheme::card.in(palette()));
    }
};

} // namespace

ConversationScheduleButton::ConversationScheduleButton(AppModel &model, std::shared_ptr<ConversationRuntime> runtime,
                                                       bool preview, QWidget *parent)
    : QWidget(parent), m_model(&model), m_runtime(std::move(runtime)), m_preview(preview)
{
    setObjectName(QStringLiteral("scheduleButton"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("schedule"));
    m_button->setFlat(true);
    m_button->setIcon(scheduleSymbol(QStringLiteral("clock"), 17, palette()));
    m_button->setIconSize(QSize(17, 17));
    setAssistiveName(*m_button, QStringLiteral("Schedule message"));
    connect(m_button, &QPushButton::clicked, this, [this] { toggle(); });
    layout->addWidget(m_button);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    refreshAfterChanges(*m_runtime, *this, [this] { refresh(); });
    refreshAfterChanges(model.shared(), *this, [this] { refresh(); });
    refresh();
}

ConversationScheduleButton::~ConversationScheduleButton()
{
    delete m_popup;
}

bool ConversationScheduleButton::enabled() const
{
    return m_model && m_model->shared().scheduleStore && m_runtime->canScheduleDraft();
}

void ConversationScheduleButton::refresh()
{
    m_button->setToolTip(m_runtime->stagedAttachments().empty()
                             ? QStringLiteral("Schedule this message for later")
                             : QStringLiteral("Scheduling supports text; send or remove attachments first"));
    m_button->setEnabled(enabled());
}

bool ConversationScheduleButton::showing() const
{
    return m_popup && m_popup->isVisible();
}

AnchoredPopup *ConversationScheduleButton::popup()
{
    if (!m_popup)
        buildPopup();
    return m_popup;
}

void ConversationScheduleButton::toggle()
{
    AnchoredPopup *shown = popup();
    if (shown->isVisible()) {
        shown->hide();
        return;
    }
    const Date now = m_model ? m_model->services().clock.now() : Date(std::chrono::system_clock::now());
    m_picker->setDateTime(localTime(now + firstOffer));
    shown->showAboveAnchor();
}

void ConversationScheduleButton::scheduleAt(Date at)
{
    if (m_model && m_model->schedule(*m_runtime, at) && m_popup)
        m_popup->hide();
}

void ConversationScheduleButton::scheduleIn(std::chrono::seconds ahead)
{
    if (m_model)
        scheduleAt(m_model->services().clock.now() + ahead);
}

void ConversationScheduleButton::buildPopup()
{
    m_popup = new AnchoredPopup(m_button, popupWidth);
    m_popup->setObjectName(QStringLiteral("schedulePopup"));
    QVBoxLayout *column = m_popup->column();

    auto *title = new QLabel(QStringLiteral("Send this message later"), m_popup);
    title->setFont(QuorlTheme::font(18, QFont::DemiBold));
    column->addWidget(title);

    auto *quick = new QHBoxLayout;
    quick->setSpacing(8);
    const std::pair<const char *, std::chrono::seconds> choices[] = {
        {"+5 min", std::chrono::seconds(300)}, {"+1 hour", std::chrono::hours(1)}, {"+1 day", std::chrono::hours(24)}};
    for (const auto &[label, ahead] : choices) {
        auto *choice = new QPushButton(QString::fromUtf8(label), m_popup);
        choice->setObjectName(QString::fromUtf8(label));
        const auto offset = ahead;
        connect(choice, &QPushButton::clicked, this, [this, offset] { scheduleIn(offset); });
        quick->addWidget(choice);
    }
    quick->addStretch(1);
    column->addLayout(quick);

    auto *pickRow = new QHBoxLayout;
    auto *pickLabel = new QLabel(QStringLiteral("Send at"), m_popup);
    pickLabel->setFont(QuorlTheme::font(13));
    m_picker = new QDateTimeEdit(m_popup);
    drawOnFieldFace(*m_picker);
    m_picker->setObjectName(QStringLiteral("sendAt"));
    m_picker->setFont(QuorlTheme::font(13));
    m_picker->setLocale(interfaceLocale());
    m_picker->setDisplayFormat(interfaceLocale().dateFormat(QLocale::ShortFormat) + QStringLiteral(" HH:mm"));
    m_picker->setCalendarPopup(true);
    pickLabel->setBuddy(m_picker);
    pickRow->addWidget(pickLabel);
    pickRow->addWidget(m_picker, 1);
    column->addLayout(pickRow);

    auto *note = ConversationViewParts::text(
        m_preview ? QStringLiteral("Sample timing only: this preview never sends anything to a provider.")
                  : QStringLiteral("Uses your computer’s local time. If Quorl is closed, overdue messages send when "
                                   "it next opens. Current work is not interrupted."),
        QuorlTheme::font(12), secondary, false, m_popup);
    note->setObjectName(QStringLiteral("scheduleNote"));
    column->addWidget(note);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    auto *confirm = new QPushButton(QStringLiteral("Schedule"), m_popup);
    confirm->setObjectName(QStringLiteral("confirmSchedule"));
    confirm->setDefault(true);
    tintButton(*confirm, confirm->palette().color(QPalette::Highlight),
               confirm->palette().color(QPalette::HighlightedText));
    connect(confirm, &QPushButton::clicked, this, [this] { scheduleAt(dateOf(m_picker->dateTime())); });
    bottom->addWidget(confirm);
    column->addLayout(bottom);
}

ConversationScheduledMessages::ConversationScheduledMessages(AppModel &model,
                                                             std::shared_ptr<ConversationRuntime> runtime,
                                                             QWidget *parent)
    : QWidget(parent), m_model(&model), m_runtime(std::move(runtime))
{
    setObjectName(QStringLiteral("scheduledMessages"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    passTabThrough(*m_scroll, QStringLiteral("Scheduled messages"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(m_scroll);
    m_rows = new QVBoxLayout(content);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(6);
    m_scroll->setWidget(content);
    m_scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    layout->addWidget(m_scroll);
    refreshAfterChanges(model.shared(), *this, [this] { rebuild(); });
    rebuild();
}

ConversationScheduledMessages::~ConversationScheduledMessages() = default;

QString ConversationScheduledMessages::title(const ScheduledMessage &message)
{
    switch (message.state) {
    case ScheduledMessage::State::pending:
        return QStringLiteral("Scheduled · ")
               + ConversationViewParts::abbreviatedDateTime(localTime(message.scheduledTime));
    case ScheduledMessage::State::dispatching:
        return QStringLiteral("Sending scheduled message…");
    case ScheduledMessage::State::rejected:
        return QStringLiteral("Scheduled message not sent");
    case ScheduledMessage::State::unconfirmed:
        break;
    }
    return QStringLiteral("Scheduled delivery unconfirmed");
}

std::string ConversationScheduledMessages::restoredDraft(const std::string &draft, const std::string &text)
{
    if (draft == text)
        return draft;
    return draft + (draft.empty() ? "" : "\n\n") + text;
}

void ConversationScheduledMessages::restoreDraft(const ScheduledMessage &message)
{
    if (m_runtime->draft() == message.text)
        return;
    // Setting the draft saves it after the usual short delay.
    m_runtime->setDraft(restoredDraft(m_runtime->draft(), message.text));
}

void ConversationScheduledMessages::dismiss(const ScheduledMessage &message)
{
    const std::string id = uppercaseUUID(message.id);
    auto outgoing = m_runtime->outgoing();
    std::erase_if(outgoing, [&id](const OutgoingMessage &sent) { return sent.id == id && sent.recoverable(); });
    m_runtime->setOutgoing(std::move(outgoing));
    if (m_runtime->localStateChanged)
        m_runtime->localStateChanged(true);
    if (m_model)
        m_model->dismissScheduleFailure(message);
}

void ConversationScheduledMessages::rebuild()
{
    if (!m_model)
        return;
    std::vector<ScheduledMessage> mine;
    for (const ScheduledMessage &message : m_model->shared().scheduledMessages())
        if (message.conversationID == m_runtime->id())
            mine.push_back(message);
    if (mine == m_shown && !mine.empty())
        return;
    m_shown = mine;
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const ScheduledMessage &message : mine)
        m_rows->addWidget(row(message));
    m_rows->addStretch(1);
    // Without messages the list takes no room; it shows again only where it
    // hid itself, so a caller's own hiding stands.
    if (mine.empty() && !m_hiddenEmpty) {
        hide();
        m_hiddenEmpty = true;
    } else if (!mine.empty() && m_hiddenEmpty) {
        show();
        m_hiddenEmpty = false;
    }
    m_scroll->widget()->adjustSize();
    const int wanted = m_scroll->widget()->sizeHint().height();
    m_scroll->setFixedHeight(std::min({wanted, 90 * int(mine.size()), 180}));
}

QWidget *ConversationScheduledMessages::row(const ScheduledMessage &message)
{
    auto *card = new ScheduledRow;
    card->setObjectName(QStringLiteral("scheduledRow"));
    card->setProperty("messageID", QString::fromStdString(uppercaseUUID(message.id)));
    auto *line = new QHBoxLayout(card);
    line->setContentsMargins(10, 10, 10, 10);
    line->setSpacing(10);
    const bool pending = message.state == ScheduledMessage::State::pending;
    auto *icon = new QLabel(card);
    icon->setPixmap(QPixmap::fromImage(drawSymbol(pending ? QStringLiteral("clock")
                                                          : QStringLiteral("exclamationmark.circle"),
                                                  13, palette().color(QPalette::WindowText), devicePixelRatioF())));
    line->addWidget(icon, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto *heading = new QLabel(title(message), card);
    heading->setObjectName(QStringLiteral("scheduledTitle"));
    heading->setFont(QuorlTheme::font(13, QFont::DemiBold));
    texts->addWidget(heading);
    texts->addWidget(new ScheduledText(qt(message.text), card));
    if (message.error) {
        auto *error = ConversationViewParts::text(qt(*message.error), QuorlTheme::font(13), secondary, false, card);
        error->setObjectName(QStringLiteral("scheduledError"));
        texts->addWidget(error);
    }
    line->addLayout(texts, 1);

    const auto button = [card](const QString &label) {
        auto *made = new QPushButton(label, card);
        made->setObjectName(label);
        return made;
    };
    switch (message.state) {
    case ScheduledMessage::State::pending: {
        QPushButton *cancel = button(QStringLiteral("Cancel"));
        connect(cancel, &QPushButton::clicked, this, [this, message] {
            if (m_model)
                m_model->cancelSchedule(message);
        });
        line->addWidget(cancel, 0, Qt::AlignTop);
        break;
    }
    case ScheduledMessage::State::dispatching: {
        auto *progress = new QProgressBar(card);
        progress->setObjectName(QStringLiteral("sending"));
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setFixedSize(48, 6);
        line->addWidget(progress, 0, Qt::AlignTop);
        break;
    }
    case ScheduledMessage::State::rejected:
    case ScheduledMessage::State::unconfirmed: {
        QPushButton *restore = button(QStringLiteral("Restore draft"));
        restore->setToolTip(QStringLiteral("Restore text for editing, without retrying"));
        connect(restore, &QPushButton::clicked, this, [this, message] { restoreDraft(message); });
        QPushButton *dismissing = button(QStringLiteral("Dismiss"));
        connect(dismissing, &QPushButton::clicked, this, [this, message] { dismiss(message); });
        line->addWidget(restore, 0, Qt::AlignTop);
        line->addWidget(dismissing, 0, Qt::AlignTop);
        break;
    }
    }
    return card;
}

} // namespace quorl
