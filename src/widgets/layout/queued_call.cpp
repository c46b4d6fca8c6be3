#include "widgets/layout/queued_call.h"

#include <QMetaObject>
#include <QObject>

#include <utility>

namespace quorl {

QueuedCall::QueuedCall(QObject &owner, std::function<void()> action) : m_owner(owner), m_action(std::move(action)) {}

void QueuedCall::request()
{
    if (std::exchange(m_queued, true))
        return;
    QMetaObject::invokeMethod(&m_owner, [this] {
        m_queued = false;
        m_action();
    }, Qt::QueuedConnection);
}

} // namespace quorl
