#pragma once

#include "core/time/clock.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace quorl {

// A page's refresh while it is on screen: once when it starts, then a period
// after each refresh ended, so two never overlap and a slow refresh
// stretches the period instead of piling refreshes up. The wait counts on
// while the machine sleeps, since what the pages show (uptimes, the working
// tree) changes meanwhile. Stopping ends the loop; a refresh still running
// then finishes and starts no next one.
class ShownRefreshLoop {
public:
    // Given a test that turns true once the loop it belongs to has ended,
    // so a long refresh can give up early. It must hand back a task that
    // holds what it needs (a static coroutine taking its arguments by value),
    // not a coroutine lambda: the task may outlive this loop.
    using Refresh = std::function<QCoro::Task<void>(std::function<bool()> ended)>;

    ShownRefreshLoop(Clock &clock, Duration period, Refresh refresh);
    ~ShownRefreshLoop();
    ShownRefreshLoop(const ShownRefreshLoop &) = delete;
    ShownRefreshLoop &operator=(const ShownRefreshLoop &) = delete;

    // Ends a loop already running and begins a new one with a refresh now.
    void start();
    void stop();

private:
    struct State;
    static QCoro::Task<void> round(std::weak_ptr<State> weak, int loop);

    std::shared_ptr<State> m_state;
};

} // namespace quorl
