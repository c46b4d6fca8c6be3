#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <utility>

namespace quorl::testing {

// Runs a coroutine to completion on the test's event loop and returns its
// result; an exception thrown by the coroutine is rethrown here. The task is
// awaited inside a wrapper that catches, because a nested event loop would
// otherwise never hear that a throwing task has finished.
template<typename T>
T runTask(QCoro::Task<T> task)
{
    std::optional<T> result;
    std::exception_ptr error;
    auto wrapper = [&]() -> QCoro::Task<void> {
        try {
            result.emplace(co_await std::move(task));
        } catch (...) {
            error = std::current_exception();
        }
    };
    QCoro::waitFor(wrapper());
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

inline void runTask(QCoro::Task<void> task)
{
    std::exception_ptr error;
    auto wrapper = [&]() -> QCoro::Task<void> {
        try {
            co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
    };
    QCoro::waitFor(wrapper());
    if (error)
        std::rethrow_exception(error);
}

} // namespace quorl::testing
