#include "core/processes/turn_line.h"

#include "core/processes/background_work.h"

#include <coroutine>
#include <deque>
#include <utility>

namespace quorl {

struct TurnLine::State {
    bool taken = false;
    std::deque<std::coroutine_handle<>> waiting;

    void handOn()
    {
        if (waiting.empty()) {
            taken = false;
            return;
        }
        const std::coroutine_handle<> next = waiting.front();
        waiting.pop_front();
        resumeOnMainThread(next);
    }
};

namespace {

// Trivially destructible: GCC 12 mishandles awaiters in a co_await
// expression whose destructors matter.
struct TurnWait {
    TurnLine::State *state;

    bool await_ready() const noexcept { return !state->taken; }
    void await_suspend(std::coroutine_handle<> handle) const { state->waiting.push_back(handle); }
    void await_resume() const { state->taken = true; }
};

} // namespace

TurnLine::Turn::Turn(std::shared_ptr<State> state) : m_state(std::move(state)) {}

TurnLine::Turn::~Turn()
{
    if (m_state)
        m_state->handOn();
}

TurnLine::TurnLine() : m_state(std::make_shared<State>()) {}

QCoro::Task<TurnLine::Turn> TurnLine::take()
{
    return waitFor(m_state);
}

QCoro::Task<TurnLine::Turn> TurnLine::waitFor(std::shared_ptr<State> state)
{
    co_await TurnWait{state.get()};
    co_return Turn(std::move(state));
}

} // namespace quorl
