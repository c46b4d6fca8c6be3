#include "conversations/lifecycle/lifecycle_time.h"

#include "conversations/conversation_time.h"
#include "conversations/lifecycle/work_format.h"

#include <chrono>

namespace quorl {

namespace {

std::int64_t secondsBetween(Date from, Date to)
{
    return std::chrono::duration_cast<std::chrono::seconds>(to - from).count();
}

} // namespace

std::string LifecycleTime::age(Date from, Date to)
{
    const std::int64_t seconds = std::max<std::int64_t>(secondsBetween(from, to), 0);
    if (seconds < 3600)
        return std::to_string(seconds / 60) + "m";
    if (seconds < 86'400)
        return std::to_string(seconds / 3600) + "h";
    return std::to_string(seconds / 86'400) + "d";
}

std::string LifecycleTime::day(Date date, Date now, const QTimeZone &zone)
{
    return sameCalendarDay(date, now, zone) ? "today" : WorkFormat::date(date, zone);
}

std::string LifecycleTime::ago(Date date, Date now)
{
    const std::int64_t seconds = secondsBetween(date, now);
    if (seconds < 60)
        return "just now";
    if (seconds < 3600)
        return std::to_string(seconds / 60) + " min ago";
    if (seconds < 86'400)
        return std::to_string(seconds / 3600) + "h ago";
    if (seconds < 172'800)
        return "yesterday";
    return std::to_string(seconds / 86'400) + "d ago";
}

std::string LifecycleTime::disk(std::int64_t kilobytes)
{
    const double gigabytes = double(kilobytes) / 1'048'576.0;
    if (gigabytes >= 10 || gigabytes == 0)
        return std::to_string(roundedWhole(gigabytes)) + " GB";
    return oneDecimalText(gigabytes) + " GB";
}

} // namespace quorl
