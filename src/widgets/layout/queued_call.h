#pragma once

#include <functional>

class QObject;

namespace quorl {

// Runs an action once on a later turn of the event loop, however often it is
// asked for meanwhile: models announce a change before they make it, so a
// view redraws once the change is done, and once for a burst of them. Keep
// it as a member of its owner; a call still queued when the owner goes is
// dropped with it.
class QueuedCall {
public:
    QueuedCall(QObject &owner, std::function<void()> action);
    QueuedCall(const QueuedCall &) = delete;
    QueuedCall &operator=(const QueuedCall &) = delete;

    void request();

private:
    QObject &m_owner;
    std::function<void()> m_action;
    bool m_queued = false;
};

} // namespace quorl
