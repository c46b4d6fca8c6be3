#include "core/processes/background_work.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <coroutine>
#include <exception>
#include <mutex>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

namespace quorl {
namespace {

// The threads started for one job each, counted so that the program's end
// can wait for them as it waits for the shared pool. Never destroyed: a
// thread may still be counting itself out while the program ends.
struct OwnThreads {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
};

OwnThreads &ownThreads()
{
    static auto *threads = new OwnThreads;
    return *threads;
}

enum class WorkPlace { pool, ownThread, utilityThread };

// Far enough below the window's priority that a thread at it, however many
// of them run, lets the main thread have a core as soon as it wakes. The
// nice value is a thread's own on Linux and cannot be raised back without
// privilege: only a thread that ends with its job is lowered.
constexpr int utilityNiceness = 10;

void lowerThisThread()
{
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, id_t(::gettid()));
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, id_t(::gettid()), std::min(current + utilityNiceness, 19));
}

void startOwnThread(std::function<void()> work, bool utility)
{
    OwnThreads &threads = ownThreads();
    {
        std::lock_guard lock(threads.mutex);
        ++threads.running;
    }
    std::thread([work = std::move(work), &threads, utility] {
        if (utility)
            lowerThisThread();
        work();
        {
            std::lock_guard lock(threads.mutex);
            --threads.running;
        }
        threads.ended.notify_all();
    }).detach();
}

// The steps waiting for their work, from its start until they have resumed
// on the main thread: a step whose work has ended but whose resumption is
// still queued is not done, and may start the next work of its own.
std::atomic<int> &stepsInFlight()
{
    static std::atomic<int> steps{0};
    return steps;
}

class PoolAwaiter {
public:
    PoolAwaiter(std::function<void()> job, WorkPlace place) : m_job(std::move(job)), m_place(place) {}
    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> awaiting)
    {
        // The awaiter lives in the suspended frame; the worker writes the
        // error into it before it queues the resumption, and the event queue
        // orders the two. The step counts as in flight until the main thread
        // takes its resumption, which resumes it at once, so the count and
        // the work the step starts next never leave a gap between them.
        ++stepsInFlight();
        auto work = [this, awaiting] {
            try {
                m_job();
            } catch (...) {
                m_error = std::current_exception();
            }
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [awaiting] {
                    --stepsInFlight();
                    awaiting.resume();
                },
                Qt::QueuedConnection);
        };
        if (m_place == WorkPlace::pool)
            QThreadPool::globalInstance()->start(std::move(work));
        else
            startOwnThread(std::move(work), m_place == WorkPlace::utilityThread);
    }

    void await_resume()
    {
        if (m_error)
            std::rethrow_exception(m_error);
    }

private:
    std::function<void()> m_job;
    WorkPlace m_place;
    std::exception_ptr m_error;
};

using Steady = std::chrono::steady_clock;

std::chrono::milliseconds timeLeftUntil(Steady::time_point deadline)
{
    return std::max(std::chrono::milliseconds(0),
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now()));
}

} // namespace

void resumeOnMainThread(std::coroutine_handle<> awaiting)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), [awaiting] { awaiting.resume(); }, Qt::QueuedConnection);
}

QCoro::Task<void> runInBackground(std::function<void()> job)
{
    co_await PoolAwaiter(std::move(job), WorkPlace::pool);
}

QCoro::Task<void> runOnThreadOfItsOwn(std::function<void()> job)
{
    co_await PoolAwaiter(std::move(job), WorkPlace::ownThread);
}

QCoro::Task<void> runAtUtilityPriority(std::function<void()> job)
{
    co_await PoolAwaiter(std::move(job), WorkPlace::utilityThread);
}

bool waitForBackgroundThreads(std::chrono::milliseconds limit)
{
    const Steady::time_point deadline = Steady::now() + limit;
    QThreadPool::globalInstance()->waitForDone(int(limit.count()));
    OwnThreads &threads = ownThreads();
    std::unique_lock lock(threads.mutex);
    return threads.ended.wait_for(lock, timeLeftUntil(deadline), [&threads] { return threads.running == 0; })
        && QThreadPool::globalInstance()->activeThreadCount() == 0;
}

void finishBackgroundWork(std::chrono::milliseconds limit)
{
    // A thread's work may wait for what the main thread's next steps give
    // it (the matcher's script for the files a scan is still listing), so
    // the threads are waited for a short while at a time, between turns of
    // the loop, never the whole limit at once.
    constexpr std::chrono::milliseconds slice(10);
    const Steady::time_point deadline = Steady::now() + limit;
    for (;;) {
        waitForBackgroundThreads(std::min(slice, timeLeftUntil(deadline)));
        // What the work ended resumes on the next turns of the loop, and may
        // start the next step of its own.
        for (int turn = 0; turn < 10; ++turn)
            QCoreApplication::processEvents();
        if ((stepsInFlight() == 0 && waitForBackgroundThreads(std::chrono::milliseconds(0))) ||
            Steady::now() >= deadline)
            return;
    }
}

} // namespace quorl
