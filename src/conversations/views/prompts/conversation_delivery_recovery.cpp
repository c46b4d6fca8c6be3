#include "conversations/views/prompts/conversation_delivery_recovery.h"

#include "app/conversations/conversation_runtime.h"
#include "conversations/views/prompts/prompt_parts.h"
#include "core/json/state_json.h"
#include "core/scheduled/scheduled_message.h"
#include "platform/theme/quorl_theme.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <set>

namespace quorl {

namespace {

constexpr ThemeColour secondary = QuorlTheme::muted;

QLabel *line(const QString &text, ThemeColour colour, const QFont &font, int lines)
{
    QLabel *label = PromptParts::text(text, colour, font, lines, false);
    label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    return label;
}

} // namespace

std::vector<OutgoingMessage> ConversationDeliveryRecovery::shown(const std::vector<OutgoingMessage> &outgoing,
                                                                 const std::vector<ScheduledMessage> &scheduled)
{
    std::set<std::string> scheduledIDs;
    for (const ScheduledMessage &message : scheduled)
        scheduledIDs.insert(uppercaseUUID(message.id));
    std::vector<OutgoingMessage> cards;
    for (const OutgoingMessage &message : outgoing)
        if (message.recoverable() && !scheduledIDs.contains(message.id))
            cards.push_back(message);
    return cards;
}

ConversationDeliveryRecovery::ConversationDeliveryRecovery(ConversationRuntime &runtime, OutgoingMessage input,
                                                           QWidget *parent)
    : QWidget(parent), m_runtime(&runtime), m_input(std::move(input))
{
    setObjectName(QStringLiteral("deliveryRecovery"));
    const bool unknown = m_input.state == OutgoingMessage::State::unknown;
    auto *card = new QVBoxLayout(this);
    card->setContentsMargins(12, 12, 12, 12);
    card->setSpacing(10);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    card->addLayout(row);
    m_buttons = new QWidget(this);
    auto *buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);

    auto *mark = PromptParts::mark(unknown ? QStringLiteral("questionmark.circle")
                                        : QStringLiteral("exclamationmark.circle"),
                                16, unknown ? PromptParts::orange : PromptParts::red);
    mark->setObjectName(QStringLiteral("symbol"));
    row->addWidget(mark, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    QLabel *title = line(unknown ? QStringLiteral("Delivery unconfirmed") : QStringLiteral("Message not sent"),
                         QuorlTheme::ink, QuorlTheme::font(13, QFont::DemiBold), 1);
    title->setObjectName(QStringLiteral("title"));
    column->addWidget(title);
    QLabel *text = line(m_input.text.empty() ? QStringLiteral("Attachment message")
                                             : QString::fromStdString(m_input.text),
                        QuorlTheme::ink, QuorlTheme::font(13), 2);
    text->setObjectName(QStringLiteral("text"));
    column->addWidget(text);
    QLabel *explanation =
        line(unknown ? QStringLiteral("It may already have reached the agent. Check the conversation before sending it "
                                      "again.")
                     : QStringLiteral("The provider did not accept this message. Restore it to edit and send when "
                                      "ready."),
             secondary, QuorlTheme::font(12), 3);
    explanation->setObjectName(QStringLiteral("explanation"));
    column->addWidget(explanation);
    row->addLayout(column, 1);

    auto *copy = new QPushButton(QStringLiteral("Copy"));
    copy->setObjectName(QStringLiteral("copy"));
    connect(copy, &QPushButton::clicked, this, [text = QString::fromStdString(m_input.text)] {
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(text);
    });
    auto *restore = new QPushButton(QStringLiteral("Restore draft"));
    restore->setObjectName(QStringLiteral("restore"));
    restore->setToolTip(QStringLiteral("Restore text and attachments for editing; never retries automatically"));
    connect(restore, &QPushButton::clicked, this, [this] {
        if (const std::optional<PersonDraftText> text = m_input.restorable(); m_runtime && text)
            m_runtime->restoreOutgoing(*text);
    });
    auto *remove = new QPushButton(QStringLiteral("Dismiss"));
    remove->setObjectName(QStringLiteral("dismiss"));
    remove->setToolTip(QStringLiteral("Dismiss this recovery notice; saved provider history is unchanged"));
    connect(remove, &QPushButton::clicked, this, [this] { dismiss(); });
    for (QPushButton *button : {copy, restore, remove}) {
        button->setFont(QuorlTheme::font(13));
        buttons->addWidget(button, 0, Qt::AlignTop);
    }
    m_row = row;
    m_row->addWidget(m_buttons, 0, Qt::AlignTop);
}

void ConversationDeliveryRecovery::placeButtons(bool below)
{
    if (m_buttonsBelow == below)
        return;
    m_buttonsBelow = below;
    // A widget added to the other layout leaves the one it was in. Under
    // the text, the buttons start at the text's left edge.
    m_buttons->setContentsMargins(below ? 16 + 12 : 0, 0, 0, 0);
    if (below)
        static_cast<QVBoxLayout *>(layout())->addWidget(m_buttons, 0, Qt::AlignLeft);
    else
        m_row->addWidget(m_buttons, 0, Qt::AlignTop);
}

void ConversationDeliveryRecovery::resizeEvent(QResizeEvent *event)
{
    // Beside the text the three buttons leave a narrow card (a docked
    // conversation) too little room for its lines, which then wrap past
    // their limit and are cut; there they go under the text.
    placeButtons(width() < buttonsBesideWidth);
    QWidget::resizeEvent(event);
}

void ConversationDeliveryRecovery::dismiss()
{
    if (!m_runtime)
        return;
    // The attachments sent with it stay recorded; only the card goes, and
    // the immediate save drops it from the pending deliveries for good.
    std::vector<OutgoingMessage> kept;
    for (const OutgoingMessage &message : m_runtime->outgoing())
        if (message.id != m_input.id)
            kept.push_back(message);
    m_runtime->setOutgoing(std::move(kept));
}

void ConversationDeliveryRecovery::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QuorlTheme::card.in(palette()));
    painter.drawRoundedRect(QRectF(rect()), 9, 9);
}

} // namespace quorl
