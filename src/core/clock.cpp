#include "core/clock.h"

#include <QPointer>
#include <QTimer>

namespace quorl {

Date SystemClock::now() const
{
    return std::chrono::system_clock::now();
}

TimerHandle SystemClock::schedule(Duration delay, std::function<void()> action)
{
    auto *timer = new QTimer();
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action = std::move(action)] {
        timer->deleteLater();
        action();
    });
    timer->start(std::max<Duration>(delay, Duration::zero()));
    QPointer<QTimer> guard(timer);
    return TimerHandle([guard] {
        if (guard) {
            guard->stop();
            guard->deleteLater();
        }
    });
}

SystemClock &SystemClock::shared()
{
    static SystemClock clock;
    return clock;
}

} // namespace quorl
