#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace quorl {

// The load on the main thread's event loop: a timer that fires every
// millisecond measures the longest stretch in which the main thread could
// not turn its loop, from construction to `longest()`.
class MainThreadProbe {
public:
    MainThreadProbe()
    {
        m_sinceTick.start();
        m_probe.setTimerType(Qt::PreciseTimer);
        m_probe.setInterval(1);
        QObject::connect(&m_probe, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, double(m_sinceTick.nsecsElapsed()) / 1e6);
            m_sinceTick.restart();
        });
        m_probe.start();
    }

    // In milliseconds, the stretch that is still running included.
    double longest() const { return std::max(m_longest, double(m_sinceTick.nsecsElapsed()) / 1e6); }

private:
    QElapsedTimer m_sinceTick;
    QTimer m_probe;
    double m_longest = 0;
};

} // namespace quorl
