#pragma once

#include "core/clock.h"

#include <cstddef>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorl {

enum class LogCategory { app, rpc, engine, queue, windows, accounts, addOns };

std::string_view rawValue(LogCategory category);

// The application's one log: every line goes to the system log and a
// bounded list in memory and, when a folder is given, to "quorl.jsonl" in
// it. Recording never fails toward the caller.
class AppLog {
public:
    static constexpr std::size_t memoryLines = 500;

    AppLog(std::optional<std::filesystem::path> directory, Clock &clock);

    void record(const std::string &message, LogCategory category);
    // The last `count` lines in memory, joined by line feeds.
    std::string tail(std::size_t count) const;
    const std::optional<std::filesystem::path> &directory() const { return m_directory; }

private:
    std::optional<std::filesystem::path> m_directory;
    Clock &m_clock;
    std::deque<std::string> m_lines;
};

} // namespace quorl
