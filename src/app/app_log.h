#pragma once

#include "core/time/clock.h"

#include <cstddef>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorl {

struct DiagnosticsFile;

enum class LogCategory { app, rpc, engine, queue, windows, accounts, addOns };

// The name stored in the log file and given to the system log.
std::string_view rawValue(LogCategory category);
// Exactly the seven stored names; anything else is no category.
std::optional<LogCategory> logCategory(std::string_view raw);

// A system-log writer of one category, for components that log there
// directly; what it writes reaches neither the memory lines nor the file.
class SystemLogger {
public:
    explicit SystemLogger(LogCategory category) : m_category(category) {}
    void write(const std::string &message) const;
    LogCategory category() const { return m_category; }

private:
    LogCategory m_category;
};

namespace QuorlLog {
// The one logger of `category`, the same each time; safe from any thread.
const SystemLogger &logger(LogCategory category);
} // namespace QuorlLog

// The application's one log: every line of a message goes to the system
// log, a bounded list in memory and, when a folder is given, the rotating
// "quorl.jsonl" files in it. Recording never fails toward the caller.
class AppLog {
public:
    static constexpr std::size_t memoryLines = 500;

    AppLog(std::optional<std::filesystem::path> directory, Clock &clock);
    ~AppLog();

    void record(const std::string &message, LogCategory category);
    // The last `count` lines joined by line feeds: from the log files,
    // rendered, once one exists; else the memory lines ("stamp message").
    std::string tail(std::size_t count) const;
    // The newest existing log file, else the log folder; none in memory only.
    std::optional<std::filesystem::path> revealURL() const;

private:
    Clock &m_clock;
    std::unique_ptr<DiagnosticsFile> m_file;
    std::deque<std::string> m_lines;
};

} // namespace quorl
