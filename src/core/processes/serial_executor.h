#pragma once

#include <QCoro/QCoroTask>

#include <chrono>
#include <condition_variable>
#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>

namespace quorl {

// One worker thread running jobs one at a time in the order they were
// handed in. A job is awaited from the main thread; the awaiting coroutine
// resumes on the main thread (the application object's thread) with the
// job's result or its exception. Destroying the executor runs the jobs still
// queued, then stops the worker; it must not happen on the worker itself.
class SerialExecutor {
public:
    SerialExecutor();
    ~SerialExecutor();
    SerialExecutor(const SerialExecutor &) = delete;
    SerialExecutor &operator=(const SerialExecutor &) = delete;

    template<typename R>
    QCoro::Task<R> run(std::function<R()> job);

    // Jobs handed to any executor that have not finished yet. A process that
    // ends must wait for none to be left running: a worker still reading
    // once the statics are torn down crashes the exit.
    static std::size_t jobsInFlight();
    // Runs the main thread's event loop, so that the coroutines awaiting
    // those jobs go on, until none is left or `timeout` has passed; returns
    // whether none is left.
    static bool finishJobsInFlight(std::chrono::milliseconds timeout);

private:
    class JobAwaiter {
    public:
        JobAwaiter(SerialExecutor &executor, std::function<void()> job)
            : m_executor(executor), m_job(std::move(job))
        {
        }
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> awaiting);
        void await_resume();

    private:
        SerialExecutor &m_executor;
        std::function<void()> m_job;
        std::exception_ptr m_error;
    };

    void enqueue(std::function<void()> job);
    void work();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::thread m_worker;
};

template<typename R>
QCoro::Task<R> SerialExecutor::run(std::function<R()> job)
{
    if constexpr (std::is_void_v<R>) {
        co_await JobAwaiter(*this, std::move(job));
    } else {
        std::optional<R> result;
        JobAwaiter awaiting(*this, [&result, &job] { result.emplace(job()); });
        co_await awaiting;
        co_return std::move(*result);
    }
}

} // namespace quorl
