#pragma once

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

namespace quorl::testing {

// Runs a coroutine to completion on the test's event loop; an exception
// thrown by the coroutine is rethrown here. The task is awaited inside a
// wrapper that catches, because a nested event loop would otherwise never
// hear that a throwing task has finished.
void runTask(QCoro::Task<void> task);

namespace detail {

// Keeps the task's value where the caller reads it. What the task throws
// passes through to the wrapper of runTask, so that of everything a task of
// a result type needs only this small coroutine is generated per type.
template<typename T>
QCoro::Task<void> keepResult(QCoro::Task<T> task, std::optional<T> &result)
{
    result.emplace(co_await std::move(task));
}

} // namespace detail

// The same for a coroutine with a result, which it returns.
template<typename T>
T runTask(QCoro::Task<T> task)
{
    std::optional<T> result;
    runTask(detail::keepResult(std::move(task), result));
    return std::move(*result);
}

} // namespace quorl::testing
