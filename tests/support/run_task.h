#pragma once

#include <QCoro/QCoroTask>

#include <utility>

namespace quorl::testing {

// Runs a coroutine to completion on the test's event loop and returns its
// result; an exception thrown by the coroutine is rethrown here.
template<typename T>
T runTask(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

inline void runTask(QCoro::Task<void> task)
{
    QCoro::waitFor(std::move(task));
}

} // namespace quorl::testing
