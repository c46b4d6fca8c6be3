#include "app/app_log.h"

#include "app/diagnostics_file.h"
#include "core/system_log.h"

#include <array>
#include <exception>
#include <mutex>
#include <vector>

namespace quorl {
namespace {

constexpr std::array appLogCategories{LogCategory::app,     LogCategory::rpc,      LogCategory::engine,
                                      LogCategory::queue,   LogCategory::windows,  LogCategory::accounts,
                                      LogCategory::addOns};

// Only a line feed standing alone ends a piece: a carriage return before it
// keeps the pair inside the piece. Empty pieces are dropped.
std::vector<std::string> appLogPieces(const std::string &message)
{
    std::vector<std::string> pieces;
    std::string piece;
    for (std::size_t index = 0; index < message.size(); ++index) {
        const char character = message[index];
        if (character == '\n' && (index == 0 || message[index - 1] != '\r')) {
            if (!piece.empty())
                pieces.push_back(std::move(piece));
            piece.clear();
            continue;
        }
        piece += character;
    }
    if (!piece.empty())
        pieces.push_back(std::move(piece));
    return pieces;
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
    return "add-ons";
}

std::optional<LogCategory> logCategory(std::string_view raw)
{
    for (const LogCategory category : appLogCategories) {
        if (rawValue(category) == raw)
            return category;
    }
    return std::nullopt;
}

void SystemLogger::write(const std::string &message) const
{
    writeSystemLog(SystemLogLevel::standard, rawValue(m_category), message);
}

const SystemLogger &QuorlLog::logger(LogCategory category)
{
    // Built once under the lock, never moved afterwards: the references
    // handed out stay valid for the whole run.
    static std::mutex lock;
    static std::vector<std::unique_ptr<SystemLogger>> cache;
    const std::lock_guard guard(lock);
    for (const auto &logger : cache) {
        if (logger->category() == category)
            return *logger;
    }
    cache.push_back(std::make_unique<SystemLogger>(category));
    return *cache.back();
}

AppLog::AppLog(std::optional<std::filesystem::path> directory, Clock &clock) : m_clock(clock)
{
    if (directory)
        m_file = std::make_unique<DiagnosticsFile>(DiagnosticsFile{*directory});
}

AppLog::~AppLog() = default;

void AppLog::record(const std::string &message, LogCategory category)
{
    const Date at = m_clock.now();
    const std::string stamp = DiagnosticsFile::stamp(at, false);
    const SystemLogger &logger = QuorlLog::logger(category);
    for (const std::string &piece : appLogPieces(message)) {
        m_lines.push_back(stamp + ' ' + piece);
        logger.write(piece);
        if (!m_file)
            continue;
        try {
            m_file->append(DiagnosticsFile::line(at, rawValue(category), piece));
        } catch (const std::exception &) {
            // The file only loses this line; memory and the system log have
            // it, and the next line tries the file again.
        }
    }
    while (m_lines.size() > memoryLines)
        m_lines.pop_front();
}

std::string AppLog::tail(std::size_t count) const
{
    std::vector<std::string> lines;
    if (m_file && !m_file->files().empty()) {
        lines = m_file->tail(count);
    } else {
        const std::size_t first = m_lines.size() > count ? m_lines.size() - count : 0;
        lines.assign(m_lines.begin() + std::ptrdiff_t(first), m_lines.end());
    }
    std::string text;
    for (const std::string &line : lines) {
        if (!text.empty())
            text += '\n';
        text += line;
    }
    return text;
}

std::optional<std::filesystem::path> AppLog::revealURL() const
{
    if (!m_file)
        return std::nullopt;
    const std::vector<std::filesystem::path> existing = m_file->files();
    return existing.empty() ? m_file->directory : existing.back();
}

} // namespace quorl
