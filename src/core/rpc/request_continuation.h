#pragma once

#include "core/json/json_value.h"

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>

namespace quorl {

// The one-shot resumption of a requester that waits for its answer. The
// outcome is set once; the waiting coroutine resumes on a later turn of the
// main event loop, never inside the code that delivered the outcome.
class RequestContinuation {
public:
    RequestContinuation();

    void resume(JSONValue result);
    void fail(std::exception_ptr error);

    // co_await Awaiter{continuation} gives the result or rethrows the error.
    struct Awaiter {
        std::shared_ptr<RequestContinuation> continuation;
        bool await_ready() const noexcept { return continuation->m_finished; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { continuation->m_waiter = handle; }
        JSONValue await_resume();
    };

private:
    void settle();

    bool m_finished = false;
    std::optional<JSONValue> m_result;
    std::exception_ptr m_error;
    std::coroutine_handle<> m_waiter;
};

} // namespace quorl
