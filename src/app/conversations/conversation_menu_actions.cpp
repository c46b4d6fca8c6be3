#include "app/conversations/conversation_menu_actions.h"

#include "app/model/app_model.h"
#include "app/conversations/conversation_runtime.h"

#include <QTimer>

namespace quorl {

namespace {

struct ItemWords {
    const char *title;
    QKeySequence shortcut;
};

const std::vector<ItemWords> &itemWords()
{
    static const std::vector<ItemWords> words{
        {"Send", QKeySequence(Qt::CTRL | Qt::Key_Return)},
        {"Stop", QKeySequence(Qt::CTRL | Qt::Key_Period)},
        {"Reconnect and Reload", QKeySequence()},
    };
    return words;
}

} // namespace

ConversationMenuActions::ConversationMenuActions(ConversationCommands commands, QObject *parent)
    : QObject(parent), m_commands(std::move(commands))
{
    watch(m_commands.model.data());
    watch(m_commands.runtime.get());
}

void ConversationMenuActions::watch(QObject *observable)
{
    auto *model = qobject_cast<ObservableModel *>(observable);
    if (!model)
        return;
    // Models announce a change before they make it; the menu reads the
    // items after the change is done.
    connect(model, &ObservableModel::willChange, this, [this] {
        if (std::exchange(m_announcing, true))
            return;
        QTimer::singleShot(0, this, [this] {
            m_announcing = false;
            Q_EMIT changed();
        });
    });
}

std::vector<ConversationMenuItem> ConversationMenuActions::items() const
{
    const ConversationCommands commands = m_commands;
    const auto &words = itemWords();
    return {
        {QString::fromLatin1(words[0].title), words[0].shortcut, commands.canSend(), [commands] { commands.send(); }},
        {QString::fromLatin1(words[1].title), words[1].shortcut, commands.canStop(), [commands] { commands.stop(); }},
        {QString::fromLatin1(words[2].title), words[2].shortcut, commands.canReload(),
         [commands] { commands.reload(); }},
    };
}

std::vector<ConversationMenuItem> ConversationMenuActions::standIns()
{
    std::vector<ConversationMenuItem> items;
    for (const ItemWords &each : itemWords())
        items.push_back({QString::fromLatin1(each.title), each.shortcut, false, [] {}});
    return items;
}

std::vector<ConversationMenuItem> ConversationMenuActions::itemsFor(const ConversationCommands *focused)
{
    if (!focused)
        return standIns();
    return ConversationMenuActions(*focused).items();
}

} // namespace quorl
