#pragma once

#include "app/conversation_runtime.h"
#include "app/observable_model.h"

#include <QMetaObject>

#include <vector>

namespace quorl {

// Turns every change of any conversation into a change of its own, one
// event-loop turn later, so the conversation list evaluates itself again
// when a conversation it does not show (another project's, or a filtered
// one) starts or stops working. Holds no runtime: the connections end with
// either side.
class SidebarActivityObserver final : public ObservableModel {
    Q_OBJECT

public:
    using ObservableModel::ObservableModel;
    ~SidebarActivityObserver() override;

    // Replaces every earlier subscription by one per runtime.
    void observe(const RuntimeList &runtimes);
    std::size_t subscriptions() const { return m_subscriptions.size(); }

private:
    void cancel();

    std::vector<QMetaObject::Connection> m_subscriptions;
};

} // namespace quorl
