#include "core/time/clock.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdint>

#include <sys/timerfd.h>
#include <unistd.h>

namespace quorl {
namespace {

// One expiry of a timer file: it owns the file and closes it when it goes.
class BootTimeTimer final : public QSocketNotifier {
public:
    BootTimeTimer(int file, std::function<void()> action)
        : QSocketNotifier(file, QSocketNotifier::Read), m_action(std::move(action))
    {
        connect(this, &QSocketNotifier::activated, this, [this] { fire(); });
    }
    ~BootTimeTimer() override
    {
        // Unregistered before the file closes, so the loop never polls a
        // closed descriptor.
        setEnabled(false);
        ::close(int(socket()));
    }

    void cancel()
    {
        setEnabled(false);
        m_action = {};
        deleteLater();
    }

private:
    void fire()
    {
        std::uint64_t expirations = 0;
        if (::read(int(socket()), &expirations, sizeof expirations) != sizeof expirations)
            return;
        setEnabled(false);
        std::function<void()> action = std::move(m_action);
        deleteLater();
        if (action)
            action();
    }

    std::function<void()> m_action;
};

} // namespace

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

TimerHandle SystemClock::scheduleThroughSleep(Duration delay, std::function<void()> action)
{
    const int file = ::timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (file < 0)
        // Out of descriptors: a timer that may fire late after a suspend
        // still beats one that never fires.
        return schedule(delay, std::move(action));
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(delay).count();
    itimerspec expiry{};
    // An all-zero expiry would disarm the file instead of firing at once.
    const std::int64_t wait = std::max<std::int64_t>(nanoseconds, 1);
    expiry.it_value.tv_sec = time_t(wait / 1'000'000'000);
    expiry.it_value.tv_nsec = long(wait % 1'000'000'000);
    if (::timerfd_settime(file, 0, &expiry, nullptr) != 0) {
        ::close(file);
        return schedule(delay, std::move(action));
    }
    QPointer<BootTimeTimer> guard(new BootTimeTimer(file, std::move(action)));
    return TimerHandle([guard] {
        if (guard)
            guard->cancel();
    });
}

SystemClock &SystemClock::shared()
{
    static SystemClock clock;
    return clock;
}

} // namespace quorl
