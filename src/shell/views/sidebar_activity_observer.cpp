#include "shell/views/sidebar_activity_observer.h"

namespace quorl {

SidebarActivityObserver::~SidebarActivityObserver()
{
    cancel();
}

void SidebarActivityObserver::observe(const RuntimeList &runtimes)
{
    cancel();
    m_subscriptions.reserve(runtimes.size());
    for (const auto &runtime : runtimes)
        m_subscriptions.push_back(connect(runtime.get(), &ObservableModel::willChange, this,
                                          &ObservableModel::willChange, Qt::QueuedConnection));
}

void SidebarActivityObserver::cancel()
{
    for (const QMetaObject::Connection &subscription : m_subscriptions)
        disconnect(subscription);
    m_subscriptions.clear();
}

} // namespace quorl
