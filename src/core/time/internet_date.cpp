#include "core/time/internet_date.h"

#include "core/time/unix_seconds.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

namespace quorl {

std::string formatInternetDate(Date date)
{
    const auto seconds = std::chrono::floor<std::chrono::seconds>(date.time_since_epoch()).count();
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc())
        .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"))
        .toStdString();
}

std::optional<Date> parseInternetDate(std::string_view text)
{
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:\\d{2})$"));
    const QString candidate = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (!form.match(candidate).hasMatch())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(candidate, Qt::ISODate);
    if (!parsed.isValid())
        return std::nullopt;
    return dateFromUnixSeconds(static_cast<double>(parsed.toSecsSinceEpoch()));
}

} // namespace quorl
