#pragma once

#include "core/time/date.h"

#include <QTimeZone>

#include <cstdint>
#include <string>

namespace quorl {

// The record's time and size texts that the lifecycle pages, the
// environments and the queue share. Callers pass `now`, so one page's
// texts all measure from one moment.
struct LifecycleTime {
    // "0m", "3h", "2d": the whole units since `from`, none for a start
    // after the end.
    static std::string age(Date from, Date to);
    // "today" on the calendar day of `now` in the zone, otherwise "d MMM".
    static std::string day(Date date, Date now, const QTimeZone &zone = QTimeZone::systemTimeZone());
    // "just now", "5 min ago", "3h ago", "yesterday", "2d ago".
    static std::string ago(Date date, Date now);
    // Gigabytes of 1,048,576 kilobytes: whole from ten up and at zero,
    // otherwise with one decimal.
    static std::string disk(std::int64_t kilobytes);
};

} // namespace quorl
