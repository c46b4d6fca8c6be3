#pragma once

#include "conversations/conversation_header_state.h"

#include <QWidget>

namespace quorl {

// What a conversation is doing, as one pill: a state pill of its tone, or
// for an error a red capsule of its own. Announced as "State: " and the
// state's word.
class ConversationStatePill final : public QWidget {
    Q_OBJECT

public:
    explicit ConversationStatePill(ConversationHeaderState state, QWidget *parent = nullptr);

    ConversationHeaderState state() const { return m_state; }

private:
    ConversationHeaderState m_state;
};

} // namespace quorl
