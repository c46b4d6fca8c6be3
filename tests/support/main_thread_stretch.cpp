#include "support/main_thread_stretch.h"

#include "support/sanitized_build.h"

#include <QTimer>

#include <algorithm>
#include <ctime>

namespace quorl::testing {

namespace {

std::chrono::microseconds threadTime()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::seconds(now.tv_sec)
                                                                 + std::chrono::nanoseconds(now.tv_nsec));
}

} // namespace

std::chrono::microseconds longestMainThreadStretchAllowed()
{
#ifdef QUORL_SANITIZED
    return std::chrono::milliseconds(6 * 16);
#else
    return std::chrono::milliseconds(16);
#endif
}

MainThreadStretchWatch::MainThreadStretchWatch() : m_beat(std::make_unique<QTimer>()), m_last(threadTime())
{
    // A zero interval fires at every turn of the loop that has nothing else
    // to do, so each stretch ends at the first turn after it.
    m_beat->setInterval(0);
    QObject::connect(m_beat.get(), &QTimer::timeout, [this] { beat(); });
    m_beat->start();
}

MainThreadStretchWatch::~MainThreadStretchWatch() = default;

void MainThreadStretchWatch::beat()
{
    const std::chrono::microseconds now = threadTime();
    m_longest = std::max(m_longest, now - m_last);
    m_last = now;
}

std::chrono::microseconds MainThreadStretchWatch::stop()
{
    if (m_beat->isActive()) {
        m_beat->stop();
        beat();
    }
    return m_longest;
}

} // namespace quorl::testing
