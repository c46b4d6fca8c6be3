#include "app/app_log.h"

#include "core/json_value.h"
#include "core/system_log.h"

#include <QDateTime>

#include <fstream>

namespace quorl {
namespace {

std::string isoTime(Date date)
{
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC)
        .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"))
        .toStdString();
}

} // namespace

std::string_view rawValue(LogCategory category)
{
    switch (category) {
    case LogCategory::app:
        return "app";
    case LogCategory::rpc:
        return "rpc";
    case LogCategory::engine:
        return "engine";
    case LogCategory::queue:
        return "queue";
    case LogCategory::windows:
        return "windows";
    case LogCategory::accounts:
        return "accounts";
    case LogCategory::addOns:
        break;
    }
    return "addOns";
}

AppLog::AppLog(std::optional<std::filesystem::path> directory, Clock &clock)
    : m_directory(std::move(directory)), m_clock(clock)
{
}

void AppLog::record(const std::string &message, LogCategory category)
{
    writeSystemLog(SystemLogLevel::standard, rawValue(category), message);
    const std::string line =
        JSONValue::makeObject({{"at", isoTime(m_clock.now())}, {"category", rawValue(category)}, {"message", message}})
            .encode();
    m_lines.push_back(line);
    if (m_lines.size() > memoryLines)
        m_lines.pop_front();
    if (!m_directory)
        return;
    std::error_code error;
    std::filesystem::create_directories(*m_directory, error);
    std::ofstream file(*m_directory / "quorl.jsonl", std::ios::app);
    file << line << '\n';
}

std::string AppLog::tail(std::size_t count) const
{
    std::string text;
    const std::size_t first = m_lines.size() > count ? m_lines.size() - count : 0;
    for (std::size_t index = first; index < m_lines.size(); ++index) {
        if (!text.empty())
            text += '\n';
        text += m_lines[index];
    }
    return text;
}

} // namespace quorl
