#pragma once

#include "app/conversation_runtime.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <vector>

namespace quorl {

class AppModel;

// What asks for the person across all conversations: the conversations that
// need attention or wait on an approval. The shell draws the badge and the
// notifications from it.
class AttentionCenter : public QObject {
    Q_OBJECT

public:
    QPointer<AppModel> model;

    // Follows every given runtime, replacing the runtimes followed before.
    void observe(const RuntimeList &runtimes);
    void refresh();

    const std::vector<QUuid> &items() const { return m_items; }

Q_SIGNALS:
    void changed();

private:
    std::vector<std::weak_ptr<ConversationRuntime>> m_runtimes;
    std::vector<QMetaObject::Connection> m_subscriptions;
    std::vector<QUuid> m_items;
};

} // namespace quorl
