#pragma once

#include "core/time/date.h"

#include <QString>
#include <QTimeZone>

#include <string>

namespace quorl {

// The short time texts of the lifecycle pages: English words, dates in the
// en_GB locale whatever the person's own, in the given zone (the person's
// by default).
struct LifecycleClock {
    // How long a state has lasted: "5m", "5m 07s" when precise, "2h 05m",
    // "3d". Negative seconds count as none.
    static std::string span(double seconds, bool precise);
    // How long a run took: "42s", "1m 07s", "1h 02m", rounded to the
    // second with halves away from zero; a negative run keeps its sign.
    static std::string run(double seconds);
    // "HH:mm" on now's day, "Yesterday" on the day before, else "d MMM".
    static std::string when(Date date, Date now, const QTimeZone &zone = QTimeZone::systemTimeZone());
    static std::string format(Date date, const QString &pattern,
                              const QTimeZone &zone = QTimeZone::systemTimeZone());
    // The seconds from `start` to `end`, as the texts above take them.
    static double seconds(Date start, Date end);
};

} // namespace quorl
