#include "app/attention_center.h"

namespace quorl {

void AttentionCenter::observe(const RuntimeList &runtimes)
{
    for (const auto &subscription : m_subscriptions)
        QObject::disconnect(subscription);
    m_subscriptions.clear();
    m_runtimes.clear();
    for (const auto &runtime : runtimes) {
        m_runtimes.push_back(runtime);
        // The runtime announces before its value changes, so the refresh
        // waits for the event loop to see the new value.
        m_subscriptions.push_back(QObject::connect(runtime.get(), &ConversationRuntime::willChange, this,
                                                   &AttentionCenter::refresh, Qt::QueuedConnection));
    }
}

void AttentionCenter::refresh()
{
    std::vector<QUuid> items;
    for (const auto &weak : m_runtimes)
        if (const auto runtime = weak.lock(); runtime && (runtime->needsAttention() || !runtime->approvals().empty()))
            items.push_back(runtime->id());
    if (items == m_items)
        return;
    m_items = std::move(items);
    Q_EMIT changed();
}

} // namespace quorl
