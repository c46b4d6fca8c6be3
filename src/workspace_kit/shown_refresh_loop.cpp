#include "workspace_kit/shown_refresh_loop.h"

#include "app/detached_task.h"

namespace quorl {

struct ShownRefreshLoop::State {
    State(Clock &clock, Duration period, Refresh refresh) : clock(clock), period(period), refresh(std::move(refresh))
    {
    }

    Clock &clock;
    Duration period;
    Refresh refresh;
    // Counts the loops begun and ended, so a round of an ended loop knows
    // to stop.
    int loop = 0;
    TimerHandle tick;
};

ShownRefreshLoop::ShownRefreshLoop(Clock &clock, Duration period, Refresh refresh)
    : m_state(std::make_shared<State>(clock, period, std::move(refresh)))
{
}

ShownRefreshLoop::~ShownRefreshLoop()
{
    stop();
}

void ShownRefreshLoop::start()
{
    stop();
    startDetached(round(m_state, m_state->loop));
}

void ShownRefreshLoop::stop()
{
    ++m_state->loop;
    m_state->tick.cancel();
}

QCoro::Task<void> ShownRefreshLoop::round(std::weak_ptr<State> weak, int loop)
{
    std::function<bool()> ended = [weak, loop] {
        const std::shared_ptr<State> state = weak.lock();
        return !state || state->loop != loop;
    };
    if (ended())
        co_return;
    // The loop is not held while the refresh runs: the page may go meanwhile.
    auto refreshed = weak.lock()->refresh(ended);
    co_await std::move(refreshed);
    const std::shared_ptr<State> state = weak.lock();
    if (!state || state->loop != loop)
        co_return;
    state->tick = state->clock.scheduleThroughSleep(state->period,
                                                    [weak, loop] { startDetached(round(weak, loop)); });
}

} // namespace quorl
