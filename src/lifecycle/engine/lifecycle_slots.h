#pragma once

#include "core/processes/cancellation_token.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace quorl {

// The counting gate that bounds how many runs of one test go at once.
// Waiters are served strictly in arrival order: no newcomer passes one, a
// raised limit wakes them oldest first, and a wait that is cancelled leaves
// the line at once and never holds a slot. Main thread only.
class LifecycleSlots {
public:
    LifecycleSlots();
    // Ends the waits still queued as cancelled.
    ~LifecycleSlots();
    LifecycleSlots(const LifecycleSlots &) = delete;
    LifecycleSlots &operator=(const LifecycleSlots &) = delete;

    // Returns holding a slot. The limit given becomes the shared one, 1 when
    // it is below 2. Throws CancellationError when `cancel` fires first.
    QCoro::Task<void> acquire(int capacity, CancellationToken cancel = {});
    // Gives a slot back. While more hold one than the limit allows, releases
    // only lower the count; then the oldest waiter takes the slot.
    void release();

    int running() const;
    int waiting() const;
    int capacity() const;

private:
    struct State;
    struct Waiter;
    struct Wait;

    // Shared with waits in flight, so a cancellation finds it even after
    // the slots themselves are gone.
    std::shared_ptr<State> m_state;
};

} // namespace quorl
