#include "workspace_kit/workspace_activity_observer.h"

#include "app/model/app_model.h"
#include "app/conversations/conversation_runtime.h"
#include "conversations/views/transcript/after_change.h"
#include "workspace/terminal_session.h"

#include <QPointer>

namespace quorl {

namespace {

template<typename List>
std::vector<QUuid> idsOf(const List &items)
{
    std::vector<QUuid> ids;
    ids.reserve(items.size());
    for (const auto &item : items)
        ids.push_back(item->id());
    return ids;
}

} // namespace

WorkspaceActivityObserver::~WorkspaceActivityObserver()
{
    cancel();
}

void WorkspaceActivityObserver::observe(const AppModel &model)
{
    cancel();
    const RuntimeList &runtimes = model.conversations();
    const auto terminals = model.workspaceTerminals();
    m_conversationIDs = idsOf(runtimes);
    m_terminalIDs = idsOf(terminals);
    m_subscriptions.reserve(runtimes.size() + terminals.size());
    for (const auto &runtime : runtimes)
        m_subscriptions.push_back(connect(runtime.get(), &ObservableModel::willChange, this,
                                          &ObservableModel::willChange, Qt::QueuedConnection));
    for (const auto &terminal : terminals)
        m_subscriptions.push_back(connect(terminal.get(), &TerminalSession::changed, this,
                                          &ObservableModel::willChange, Qt::QueuedConnection));
}

void WorkspaceActivityObserver::follow(const AppModel &model)
{
    if (idsOf(model.conversations()) == m_conversationIDs && idsOf(model.workspaceTerminals()) == m_terminalIDs)
        return;
    observe(model);
}

void WorkspaceActivityObserver::drive(AppModel &model, QObject &owner, std::function<void()> redraw)
{
    QPointer<AppModel> watched(&model);
    refreshAfterChanges(model, owner, [this, watched, redraw] {
        if (watched)
            follow(*watched);
        redraw();
    });
    refreshAfterChanges(*this, owner, redraw);
    observe(model);
}

void WorkspaceActivityObserver::cancel()
{
    for (const QMetaObject::Connection &subscription : m_subscriptions)
        disconnect(subscription);
    m_subscriptions.clear();
}

} // namespace quorl
