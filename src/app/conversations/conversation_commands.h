#pragma once

#include <QPointer>

#include <memory>

namespace quorl {

class AppModel;
class ConversationLifecycleModel;
class ConversationRuntime;
class LifecycleActionSource;
class NoteComposer;

// The command state of one shown conversation, as the "Conversation" menu
// and the view's send control read it. It holds no state of its own: every
// rule reads the runtime's and the lifecycle model's fields when it is
// asked, so a copy kept by a menu never goes stale. Main thread only; every
// action returns at once.
struct ConversationCommands {
    QPointer<AppModel> model;
    std::shared_ptr<ConversationRuntime> runtime;
    // The conversation shows sample content: nothing is sent, stopped or
    // reloaded, but a verdict's note still goes out.
    bool preview = false;
    QPointer<ConversationLifecycleModel> lifecycle;
    // While a verdict is written: the composer whose text becomes its note,
    // and where the verdict is answered (the model's page actions, which
    // live as long as `model`). Without either the note cannot be sent.
    std::shared_ptr<NoteComposer> composer;
    LifecycleActionSource *actions = nullptr;

    // The first rule that applies decides: no sending while a fork or
    // rollback runs, while the stored record must be saved, or while an
    // approval asks questions; while a verdict is written, whether its note
    // may go; otherwise not in preview, else whether the draft may go.
    bool canSend() const;
    bool canStop() const;
    bool canReload() const;

    // Each does nothing when its rule refuses at the moment it runs.
    // Sends the composer's text as the written verdict's note, else the
    // draft and staged attachments to the agent.
    void send() const;
    // Asks the agent to interrupt its current turn.
    void stop() const;
    // Reconnects the back-end, reads the account and models again and
    // reloads the saved history, in a task nobody awaits.
    void reload() const;

private:
    bool writingVerdict() const;
};

} // namespace quorl
