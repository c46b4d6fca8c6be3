#pragma once

#include "core/time/date.h"

#include <QTimeZone>

#include <cstdint>
#include <optional>
#include <string>

namespace quorl {

// The short texts of counts, token totals, dates, times of day and
// durations that the lifecycle pages, the engine's messages and the
// conversation views share. Numbers are plain decimals with a full stop
// before any fraction, whatever the person's locale; dates are written
// in en_GB in the given zone, the system's by default.
struct WorkFormat {
    // "1 story", otherwise the plural, or the noun and "s" without one.
    static std::string count(std::int64_t n, const std::string &noun,
                             const std::optional<std::string> &plural = std::nullopt);
    // "999", "12k", "1.0M": thousands rounded half away from zero below
    // 999,500, millions with one decimal from there.
    static std::string tokenCount(std::int64_t count);
    // "5 Mar".
    static std::string date(Date date, const QTimeZone &zone = QTimeZone::systemTimeZone());
    // "09:05".
    static std::string clock(Date date, const QTimeZone &zone = QTimeZone::systemTimeZone());
    // "59s", "59m", "1h 00m", over rounded whole seconds.
    static std::string duration(double seconds);
    // "~3 min": whole minutes rounded up, at least one.
    static std::string minutes(double seconds);
    // "when it merges", "when both merge", "when all three merge".
    static std::string merging(std::int64_t stories);
    // "59s", "1m", "1m 30s", "61m 1s", over rounded whole seconds.
    static std::string testTime(double seconds);
};

// One decimal with a full stop, rounded from the exact binary value as
// printf's "%.1f" rounds, but never in the person's locale.
std::string oneDecimalText(double value);
// Rounded half away from zero; values beyond the 64-bit range give its
// ends and a value that is not a number gives 0.
std::int64_t roundedWhole(double value);

} // namespace quorl
