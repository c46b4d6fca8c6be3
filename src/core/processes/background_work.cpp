#include "core/processes/background_work.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

#include <coroutine>
#include <exception>
#include <thread>

namespace quorl {
namespace {

class PoolAwaiter {
public:
    PoolAwaiter(std::function<void()> job, bool ownThread) : m_job(std::move(job)), m_ownThread(ownThread) {}
    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> awaiting)
    {
        // The awaiter lives in the suspended frame; the worker writes the
        // error into it before it queues the resumption, and the event queue
        // orders the two.
        auto work = [this, awaiting] {
            try {
                m_job();
            } catch (...) {
                m_error = std::current_exception();
            }
            resumeOnMainThread(awaiting);
        };
        if (m_ownThread)
            std::thread(std::move(work)).detach();
        else
            QThreadPool::globalInstance()->start(std::move(work));
    }

    void await_resume()
    {
        if (m_error)
            std::rethrow_exception(m_error);
    }

private:
    std::function<void()> m_job;
    bool m_ownThread;
    std::exception_ptr m_error;
};

} // namespace

void resumeOnMainThread(std::coroutine_handle<> awaiting)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), [awaiting] { awaiting.resume(); }, Qt::QueuedConnection);
}

QCoro::Task<void> runInBackground(std::function<void()> job)
{
    co_await PoolAwaiter(std::move(job), false);
}

QCoro::Task<void> runOnThreadOfItsOwn(std::function<void()> job)
{
    co_await PoolAwaiter(std::move(job), true);
}

} // namespace quorl
