#include "conversations/views/conversation_failure_log.h"

#include "app/app_log.h"
#include "conversations/views/conversation_view_parts.h"

#include <QDateTime>
#include <QString>

namespace quorl {

namespace {

// What the agent said, the last words of a conversation's failure line.
std::string_view saidInLine(std::string_view message)
{
    if (message.find("): ") == std::string_view::npos)
        return {};
    return message.substr(message.rfind(": ") + 2);
}

} // namespace

std::optional<QString> loggedLineOfError(const AppLog &log, const std::string &error)
{
    const std::string lines = log.tail(AppLog::memoryLines);
    std::size_t end = lines.size();
    while (end > 0) {
        const std::size_t start = lines.rfind('\n', end - 1);
        const std::size_t first = start == std::string::npos ? 0 : start + 1;
        const std::string_view line(lines.data() + first, end - first);
        end = start == std::string::npos ? 0 : start;
        // A line reads "stamp message" from memory, "stamp [category]
        // message" from the log files; the stamp is UTC.
        const std::size_t space = line.find(' ');
        if (space == std::string_view::npos)
            continue;
        std::string_view message = line.substr(space + 1);
        if (message.starts_with('[') && message.find("] ") != std::string_view::npos)
            message = message.substr(message.find("] ") + 2);
        const std::string_view said = saidInLine(message);
        if (said.empty() || error.find(said) == std::string::npos)
            continue;
        const QString at = QString::fromUtf8(line.data(), qsizetype(space));
        QDateTime moment = QDateTime::fromString(at, Qt::ISODateWithMs);
        moment.setTimeSpec(Qt::UTC);
        const QString when = moment.isValid() ? ConversationViewParts::abbreviatedDateTime(moment.toLocalTime()) : at;
        return when + QStringLiteral("  ") + QString::fromUtf8(message.data(), qsizetype(message.size()));
    }
    return std::nullopt;
}

} // namespace quorl
