#pragma once

#include "core/time/date.h"

#include <QLocale>
#include <QTimeZone>

#include <string>

namespace quorl {

// The time and count texts of the lifecycle panel and the inspector. Dates
// are written for the en_GB locale in the given zone, the person's own by
// default.
struct ConversationTime {
    // "HH:mm" on the calendar day of `now`, otherwise "d MMM HH:mm".
    static std::string when(Date date, Date now, const QTimeZone &zone = QTimeZone::systemTimeZone());
    // The time of day alone, "HH:mm".
    static std::string clock(Date date, const QTimeZone &zone = QTimeZone::systemTimeZone());
    // Whole minutes: "42m", or hours and two-digit minutes ("1h 02m").
    // Finite durations only.
    static std::string span(double seconds);
    // "once", "twice", otherwise the count and " times".
    static std::string times(int count);
};

// The date at that instant in the zone.
QDateTime zonedDateTime(Date date, const QTimeZone &zone);
// Whether the two instants fall on one calendar day in the zone.
bool sameCalendarDay(Date date, Date other, const QTimeZone &zone);
// The date written with a date pattern in the en_GB locale, whatever the
// person's own, in the zone.
std::string britishDate(Date date, const QString &pattern, const QTimeZone &zone);
// The locale's abbreviated date and short time of day in the zone
// ("5 Mar 2026, 14:07" in en_GB, "Mar 5, 2026, 2:07 PM" in en_US).
std::string abbreviatedDateTime(Date date, const QLocale &locale, const QTimeZone &zone);
// The locale's short time of day in the zone ("14:07").
std::string shortTime(Date date, const QLocale &locale, const QTimeZone &zone);

} // namespace quorl
