#pragma once

#include "core/time/date.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quorl {

// The application log's files: "quorl.jsonl" appended to, rotated by size
// into quorl.1.jsonl (newest) to quorl.5.jsonl (oldest). Every line opens,
// appends and closes, so no handle stays open between lines.
struct DiagnosticsFile {
    std::filesystem::path directory;
    std::uintmax_t maxBytes = 1'000'000;
    int keep = 5;

    std::filesystem::path current() const;
    std::filesystem::path older(int number) const;

    // Appends one line and its line feed, rotating first when the current
    // file would grow past maxBytes. Throws the file system's error.
    void append(const std::string &line) const;
    // Shifts every log file one place older, dropping the oldest kept.
    // Throws at the first failing delete or move.
    void rotate() const;
    // The log files that exist now, oldest first, the current one last.
    std::vector<std::filesystem::path> files() const;
    // The last `count` lines across the files, rendered, oldest first;
    // reads older files only while the newer ones hold too few lines.
    std::vector<std::string> tail(std::size_t count) const;

    // The UTC time without a zone designator: "2026-03-05T14:07:09.250",
    // or to the second for the memory lines.
    static std::string stamp(Date at, bool milliseconds);
    // One file line (compact JSON, sorted keys, "/" unescaped), without its
    // line feed; empty when the message cannot be written as JSON.
    static std::string line(Date at, std::string_view category, std::string_view message);
    // A stored line as "at [category] message"; a line that is not the
    // log's own object comes back unchanged.
    static std::string render(std::string_view stored);
};

} // namespace quorl
