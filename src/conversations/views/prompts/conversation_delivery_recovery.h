#pragma once

#include "conversations/composer/outgoing_message.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QHBoxLayout;

namespace quorl {

class ConversationRuntime;
struct ScheduledMessage;

// The composer's card for one message whose delivery failed or was never
// confirmed: what happened, and Copy, Restore draft and Dismiss. Nothing
// here sends or retries; the person decides whether to send again.
class ConversationDeliveryRecovery final : public QWidget {
    Q_OBJECT

public:
    // `input` is the message as it stood when the card was made.
    ConversationDeliveryRecovery(ConversationRuntime &runtime, OutgoingMessage input, QWidget *parent = nullptr);

    const OutgoingMessage &input() const { return m_input; }

    // The messages that get a card, in list order: the recoverable ones,
    // except those that are scheduled messages going out under their own
    // (upper-case) id, which the schedule list reports instead.
    static std::vector<OutgoingMessage> shown(const std::vector<OutgoingMessage> &outgoing,
                                              const std::vector<ScheduledMessage> &scheduled);

    // Narrower than this, the buttons go under the text.
    static constexpr int buttonsBesideWidth = 560;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void dismiss();
    void placeButtons(bool below);

    QPointer<ConversationRuntime> m_runtime;
    OutgoingMessage m_input;
    QHBoxLayout *m_row = nullptr;
    QWidget *m_buttons = nullptr;
    bool m_buttonsBelow = false;
};

} // namespace quorl
