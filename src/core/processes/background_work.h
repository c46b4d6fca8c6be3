#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

namespace quorl {

// Runs `job` on a thread of the shared pool and resumes the awaiting
// coroutine on the main thread afterwards, with whatever the job threw. For
// one-off work that must not hold up the window (reading a file the person
// chose, scanning a project's folders); the job keeps what it needs by value,
// since nothing waits for it when its caller is gone.
QCoro::Task<void> runInBackground(std::function<void()> job);

// The same on a thread started for this job alone, for work that blocks for
// as long as something outside decides (waiting on a child process), so a
// few slow children never hold up the shared pool's other work.
QCoro::Task<void> runOnThreadOfItsOwn(std::function<void()> job);

// The same at utility priority: the thread's scheduling priority is lowered
// before `job` runs, and the threads and child processes it starts inherit
// it, so long work that keeps every core busy (a project's files listed,
// measured and classified) never keeps the window waiting for a core.
QCoro::Task<void> runAtUtilityPriority(std::function<void()> job);

// Waits up to `limit` for the work of both kinds in flight to end, without
// running what it resumes; whether none is left.
bool waitForBackgroundThreads(std::chrono::milliseconds limit);

// At the program's end: waits up to `limit` for the work of both kinds in
// flight, letting what it ends resume on the main thread, until none is
// left, so nothing suspended outlives the models it holds.
void finishBackgroundWork(std::chrono::milliseconds limit);

// Resumes the coroutine on the main thread's event loop, from any thread.
void resumeOnMainThread(std::coroutine_handle<> awaiting);

namespace detail {
template<typename Result>
QCoro::Task<void> delivering(QPointer<QObject> receiver, std::function<Result()> work,
                             std::function<void(Result)> arrived)
{
    auto made = std::make_shared<std::optional<Result>>();
    auto job = runInBackground([made, work = std::move(work)] { made->emplace(work()); });
    co_await std::move(job);
    // Taken out on the main thread, so that a result not handed over ends
    // here too.
    Result result = std::move(**made);
    if (receiver)
        arrived(std::move(result));
}
} // namespace detail

// Makes a result with `work` on the shared pool and hands it to `arrived`
// on the main thread, unless `receiver` went meanwhile; `arrived` reaches
// nothing but `receiver` and what it owns, and `work` keeps what it needs
// by value.
template<typename Result>
void deliverFromBackground(QObject &receiver, std::function<Result()> work, std::function<void(Result)> arrived)
{
    [[maybe_unused]] auto running = detail::delivering<Result>(&receiver, std::move(work), std::move(arrived));
}

} // namespace quorl
