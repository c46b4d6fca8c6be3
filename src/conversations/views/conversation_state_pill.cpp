#include "conversations/views/conversation_state_pill.h"

#include "widgets/cards/status_pill.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/lifecycle_style.h"

#include <QHBoxLayout>

namespace quorl {

namespace {

ChipView *errorCapsule(const QString &text)
{
    ChipLook look;
    look.text = text;
    look.font = QuorlTheme::font(10.5, QFont::DemiBold);
    look.colour = LifecycleStyle::destructive;
    look.fill = LifecycleStyle::destructive;
    look.fillOpacity = 0.14;
    look.padding = 7;
    look.height = 18;
    look.radius = 9;
    return new ChipView(look);
}

StatusTone toneOf(ConversationHeaderState state)
{
    switch (state) {
    case ConversationHeaderState::working:
        return StatusTone::working;
    case ConversationHeaderState::waitingOnYou:
    case ConversationHeaderState::question:
        return StatusTone::you;
    case ConversationHeaderState::idle:
    case ConversationHeaderState::error:
        break;
    }
    return StatusTone::plain;
}

} // namespace

ConversationStatePill::ConversationStatePill(ConversationHeaderState state, QWidget *parent)
    : QWidget(parent), m_state(state)
{
    const QString word = QString::fromUtf8(rawValue(state));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    QWidget *pill = state == ConversationHeaderState::error ? errorCapsule(word)
                                                            : new StatusPill(word, toneOf(state), false);
    pill->setObjectName(QStringLiteral("pill"));
    row->addWidget(pill);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAssistiveName(*this, QStringLiteral("State: ") + word);
}

} // namespace quorl
