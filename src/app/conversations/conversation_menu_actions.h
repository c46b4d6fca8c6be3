#pragma once

#include "app/conversations/conversation_commands.h"

#include <QKeySequence>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

namespace quorl {

// One item of the "Conversation" menu as the menu draws it. The action
// checks its rule again when it runs, so a shortcut pressed while the item
// is disabled does nothing.
struct ConversationMenuItem {
    QString title;
    QKeySequence shortcut;
    bool enabled = false;
    std::function<void()> action;
};

// The menu's three conversation items, "Send", "Stop" and "Reconnect and
// Reload", over the focused conversation's commands. The model and the
// runtime are watched: changed() follows their published changes once they
// are made, a burst of them giving one signal, so the menu re-reads the
// items. The lifecycle model is read whenever the items are built.
class ConversationMenuActions final : public QObject {
    Q_OBJECT

public:
    explicit ConversationMenuActions(ConversationCommands commands, QObject *parent = nullptr);

    const ConversationCommands &commands() const { return m_commands; }
    // The three items in menu order, as they stand now.
    std::vector<ConversationMenuItem> items() const;

    // The same titles and shortcuts, always disabled and doing nothing: what
    // the menu shows while no conversation has the focus.
    static std::vector<ConversationMenuItem> standIns();
    // The items of the focused conversation, or the stand-ins without one.
    static std::vector<ConversationMenuItem> itemsFor(const ConversationCommands *focused);

Q_SIGNALS:
    void changed();

private:
    void watch(QObject *observable);

    ConversationCommands m_commands;
    bool m_announcing = false;
};

} // namespace quorl
