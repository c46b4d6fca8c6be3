#pragma once

#include <chrono>
#include <memory>

class QTimer;

namespace quorl::testing {

// One frame is what the main thread may hold on to. Under AddressSanitizer
// its allocator fills and faults in every page of the large buffers a job
// grows through, which costs several milliseconds a time in a program that
// has none of that, and the sanitized suite runs many such processes at
// once, whose contention for memory doubles the thread's own time again
// (stretches of 27-66 ms of work that takes one frame alone). Doing a
// whole job on the main thread, the fault these bounds guard against, takes
// far longer in either build, and the optimised build holds one frame.
std::chrono::microseconds longestMainThreadStretchAllowed();

// Watches, from its construction until stop(), the main thread's own
// processor time between two turns of its event loop, so that what other
// programs on the machine take is not counted.
class MainThreadStretchWatch {
public:
    MainThreadStretchWatch();
    ~MainThreadStretchWatch();
    MainThreadStretchWatch(const MainThreadStretchWatch &) = delete;
    MainThreadStretchWatch &operator=(const MainThreadStretchWatch &) = delete;

    // Ends the watch; the longest stretch, the one running now included.
    std::chrono::microseconds stop();

private:
    void beat();

    std::unique_ptr<QTimer> m_beat;
    std::chrono::microseconds m_last;
    std::chrono::microseconds m_longest{0};
};

} // namespace quorl::testing
