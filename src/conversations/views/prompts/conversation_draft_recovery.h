#pragma once

#include "conversations/composer/draft_recovery.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace quorl {

class ConversationRuntime;

// What the draft recovery view asks of the application model.
class LocalStateRetrying {
public:
    virtual ~LocalStateRetrying() = default;
    // Reloads an unreadable saved draft, or writes the state again after a
    // failed save.
    virtual void retryLocalState(ConversationRuntime &runtime) = 0;
};

// The composer area's note that a conversation's local state could not be
// saved or read, with the one action that can mend it, and the list of
// saved attachments whose files are gone. It takes no room when all is
// well, and redraws after every change of its runtime.
class ConversationDraftRecovery : public QWidget {
    Q_OBJECT

public:
    ConversationDraftRecovery(ConversationRuntime &runtime, LocalStateRetrying &model, QWidget *parent = nullptr);

    // What is drawn now.
    const DraftRecovery &shown() const { return m_shown; }

private:
    void refresh();
    void rebuild();
    void remove(const std::string &id);

    QPointer<ConversationRuntime> m_runtime;
    LocalStateRetrying &m_model;
    QVBoxLayout *m_layout;
    DraftRecovery m_shown;
};

} // namespace quorl
