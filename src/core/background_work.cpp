#include "core/background_work.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

#include <coroutine>
#include <exception>

namespace quorl {
namespace {

class PoolAwaiter {
public:
    explicit PoolAwaiter(std::function<void()> job) : m_job(std::move(job)) {}
    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> awaiting)
    {
        // The awaiter lives in the suspended frame; the pool thread writes the
        // error into it before it queues the resumption, and the event queue
        // orders the two.
        QThreadPool::globalInstance()->start([this, awaiting] {
            try {
                m_job();
            } catch (...) {
                m_error = std::current_exception();
            }
            resumeOnMainThread(awaiting);
        });
    }

    void await_resume()
    {
        if (m_error)
            std::rethrow_exception(m_error);
    }

private:
    std::function<void()> m_job;
    std::exception_ptr m_error;
};

} // namespace

void resumeOnMainThread(std::coroutine_handle<> awaiting)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), [awaiting] { awaiting.resume(); }, Qt::QueuedConnection);
}

QCoro::Task<void> runInBackground(std::function<void()> job)
{
    co_await PoolAwaiter(std::move(job));
}

} // namespace quorl
