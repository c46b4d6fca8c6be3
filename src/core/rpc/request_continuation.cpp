#include "core/rpc/request_continuation.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace quorl {

RequestContinuation::RequestContinuation() = default;

void RequestContinuation::resume(JSONValue result)
{
    if (m_finished)
        return;
    m_result = std::move(result);
    settle();
}

void RequestContinuation::fail(std::exception_ptr error)
{
    if (m_finished)
        return;
    m_error = std::move(error);
    settle();
}

void RequestContinuation::settle()
{
    m_finished = true;
    if (!m_waiter)
        return;
    // The application object outlives every connection, so the resumption
    // is never dropped with the object that delivered the outcome.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [handle = std::exchange(m_waiter, {})] { handle.resume(); },
        Qt::QueuedConnection);
}

JSONValue RequestContinuation::Awaiter::await_resume()
{
    if (continuation->m_error)
        std::rethrow_exception(continuation->m_error);
    return std::move(*continuation->m_result);
}

} // namespace quorl
