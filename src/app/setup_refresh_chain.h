#pragma once

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>

namespace quorl {

class ConnectionStart;

// A session's setup refreshes, run one after another in the order they
// were started, so two never check and record the same gaps at once.
// Main thread only.
class SetupRefreshChain {
public:
    // Runs `refresh` once every refresh started before it has ended; the
    // task ends with it and passes on what it threw. It runs whether or not
    // anyone awaits the task.
    QCoro::Task<void> start(std::function<QCoro::Task<void>()> refresh);
    // Refreshes that have not begun never will; the one running runs to its
    // end.
    void cancel();
    // Whether a refresh is running or waiting.
    bool isActive() const;

private:
    // Raised by every cancel; a refresh begins only while it still holds
    // the value it was started under.
    std::shared_ptr<std::uint64_t> m_generation = std::make_shared<std::uint64_t>(0);
    std::shared_ptr<ConnectionStart> m_tail;
};

} // namespace quorl
