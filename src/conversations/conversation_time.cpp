#include "conversations/conversation_time.h"

#include <QDateTime>
#include <QLocale>

#include <chrono>
#include <cmath>
#include <cstdio>

namespace quorl {

namespace {

std::string formatted(Date date, const QTimeZone &zone, const char *pattern)
{
    return britishDate(date, QString::fromLatin1(pattern), zone);
}

} // namespace

bool sameCalendarDay(Date date, Date other, const QTimeZone &zone)
{
    return zonedDateTime(date, zone).date() == zonedDateTime(other, zone).date();
}

std::string britishDate(Date date, const QString &pattern, const QTimeZone &zone)
{
    const QLocale british(QLocale::English, QLocale::UnitedKingdom);
    return british.toString(zonedDateTime(date, zone), pattern).toStdString();
}

QDateTime zonedDateTime(Date date, const QTimeZone &zone)
{
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(milliseconds, zone);
}

std::string ConversationTime::when(Date date, Date now, const QTimeZone &zone)
{
    return formatted(date, zone, sameCalendarDay(date, now, zone) ? "HH:mm" : "d MMM HH:mm");
}

std::string ConversationTime::span(double seconds)
{
    const auto minutes = static_cast<long long>(std::trunc(seconds / 60));
    if (minutes < 60)
        return std::to_string(minutes) + "m";
    char text[48];
    std::snprintf(text, sizeof text, "%lldh %02lldm", minutes / 60, minutes % 60);
    return text;
}

std::string ConversationTime::times(int count)
{
    if (count == 1)
        return "once";
    if (count == 2)
        return "twice";
    return std::to_string(count) + " times";
}

} // namespace quorl
