#include "lifecycle/models/lifecycle_clock.h"

#include "conversations/conversation_time.h"
#include "conversations/lifecycle/work_format.h"

#include <QDateTime>

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace quorl {

namespace {

std::string twoUnits(const char *pattern, std::int64_t first, std::int64_t second)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, static_cast<long long>(first), static_cast<long long>(second));
    return text;
}

} // namespace

std::string LifecycleClock::span(double seconds, bool precise)
{
    std::int64_t n = roundedWhole(std::trunc(seconds));
    if (n < 0)
        n = 0;
    if (n < 60)
        return std::to_string(n) + "s";
    if (n < 3600)
        return precise ? twoUnits("%lldm %02llds", n / 60, n % 60) : std::to_string(n / 60) + "m";
    if (n < 86400) {
        const std::int64_t rest = n % 3600;
        return rest >= 60 ? twoUnits("%lldh %02lldm", n / 3600, rest / 60) : std::to_string(n / 3600) + "h";
    }
    return std::to_string(n / 86400) + "d";
}

std::string LifecycleClock::run(double seconds)
{
    const std::int64_t n = roundedWhole(seconds);
    if (n > 3599)
        return twoUnits("%lldh %02lldm", n / 3600, n % 3600 / 60);
    if (n > 59)
        return twoUnits("%lldm %02llds", n / 60, n % 60);
    return std::to_string(n) + "s";
}

std::string LifecycleClock::when(Date date, Date now, const QTimeZone &zone)
{
    const QDate day = zonedDateTime(date, zone).date();
    const QDate today = zonedDateTime(now, zone).date();
    if (day == today)
        return format(date, QStringLiteral("HH:mm"), zone);
    if (day == today.addDays(-1))
        return "Yesterday";
    return format(date, QStringLiteral("d MMM"), zone);
}

std::string LifecycleClock::format(Date date, const QString &pattern, const QTimeZone &zone)
{
    return britishDate(date, pattern, zone);
}

double LifecycleClock::seconds(Date start, Date end)
{
    return std::chrono::duration<double>(end - start).count();
}

} // namespace quorl
