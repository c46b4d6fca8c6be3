#include "core/processes/serial_executor.h"

#include "core/processes/background_work.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

#include <atomic>

namespace quorl {
namespace {

std::atomic<std::size_t> executorJobsInFlight{0};

} // namespace

SerialExecutor::SerialExecutor() : m_worker([this] { work(); }) {}

SerialExecutor::~SerialExecutor()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_worker.join();
}

std::size_t SerialExecutor::jobsInFlight()
{
    return executorJobsInFlight.load();
}

bool SerialExecutor::finishJobsInFlight(std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    while (jobsInFlight() > 0) {
        if (deadline.hasExpired())
            return false;
        QEventLoop wait;
        QTimer::singleShot(5, &wait, &QEventLoop::quit);
        wait.exec();
    }
    return true;
}

void SerialExecutor::enqueue(std::function<void()> job)
{
    ++executorJobsInFlight;
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void SerialExecutor::work()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
        --executorJobsInFlight;
    }
}

void SerialExecutor::JobAwaiter::await_suspend(std::coroutine_handle<> awaiting)
{
    // The awaiter lives in the suspended coroutine's frame, so the worker may
    // write the error into it until it hands the resumption to the main
    // thread; the event queue orders that write before the resumption.
    m_executor.enqueue([this, awaiting] {
        try {
            m_job();
        } catch (...) {
            m_error = std::current_exception();
        }
        resumeOnMainThread(awaiting);
    });
}

void SerialExecutor::JobAwaiter::await_resume()
{
    if (m_error)
        std::rethrow_exception(m_error);
}

} // namespace quorl
