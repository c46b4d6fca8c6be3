#include "conversations/conversation_time.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <chrono>
#include <cmath>
#include <cstdio>

namespace quorl {

namespace {

std::string formatted(Date date, const QTimeZone &zone, const char *pattern)
{
    return britishDate(date, QString::fromLatin1(pattern), zone);
}

// Qt offers long, short and narrow date forms but no abbreviated one: it is
// the long form without its weekday and with the month's short name, which
// keeps the locale's order and punctuation ("d MMM yyyy", "MMM d, yyyy").
QString abbreviatedDateFormat(const QLocale &locale)
{
    static const QRegularExpression weekday(QStringLiteral("dddd[,\\s]*|[,\\s]*dddd"));
    QString format = locale.dateFormat(QLocale::LongFormat);
    format.remove(weekday);
    format.replace(QLatin1String("MMMM"), QLatin1String("MMM"));
    return format.trimmed();
}

} // namespace

std::string abbreviatedDateTime(Date date, const QLocale &locale, const QTimeZone &zone)
{
    const QDateTime moment = zonedDateTime(date, zone);
    return (locale.toString(moment.date(), abbreviatedDateFormat(locale)) + QStringLiteral(", ")
            + locale.toString(moment.time(), QLocale::ShortFormat))
        .toStdString();
}

std::string shortTime(Date date, const QLocale &locale, const QTimeZone &zone)
{
    return locale.toString(zonedDateTime(date, zone).time(), QLocale::ShortFormat).toStdString();
}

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

std::string ConversationTime::clock(Date date, const QTimeZone &zone)
{
    return formatted(date, zone, "HH:mm");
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
