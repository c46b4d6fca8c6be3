#include "shell/views/workspace_activity_observer.h"

#include "app/app_model.h"
#include "app/conversation_runtime.h"
#include "workspace/terminal_session.h"

namespace quorl {

WorkspaceActivityObserver::~WorkspaceActivityObserver()
{
    cancel();
}

void WorkspaceActivityObserver::observe(const AppModel &model)
{
    cancel();
    const RuntimeList &runtimes = model.conversations();
    const auto terminals = model.workspaceTerminals();
    m_subscriptions.reserve(runtimes.size() + terminals.size());
    for (const auto &runtime : runtimes)
        m_subscriptions.push_back(connect(runtime.get(), &ObservableModel::willChange, this,
                                          &ObservableModel::willChange, Qt::QueuedConnection));
    for (const auto &terminal : terminals)
        m_subscriptions.push_back(connect(terminal.get(), &TerminalSession::changed, this,
                                          &ObservableModel::willChange, Qt::QueuedConnection));
}

void WorkspaceActivityObserver::cancel()
{
    for (const QMetaObject::Connection &subscription : m_subscriptions)
        disconnect(subscription);
    m_subscriptions.clear();
}

} // namespace quorl
