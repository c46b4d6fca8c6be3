#include "conversations/lifecycle/work_format.h"

#include "conversations/conversation_time.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace quorl {

std::string oneDecimalText(double value)
{
    char text[400];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    return std::string(text, written.ptr);
}

std::int64_t roundedWhole(double value)
{
    if (std::isnan(value))
        return 0;
    const double rounded = std::round(value);
    constexpr double limit = 9.2233720368547e18;
    if (rounded >= limit)
        return std::numeric_limits<std::int64_t>::max();
    if (rounded <= -limit)
        return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(rounded);
}

std::string WorkFormat::count(std::int64_t n, const std::string &noun, const std::optional<std::string> &plural)
{
    return std::to_string(n) + " " + (n == 1 ? noun : plural.value_or(noun + "s"));
}

std::string WorkFormat::tokenCount(std::int64_t count)
{
    if (count < 1000)
        return std::to_string(count < 0 ? 0 : count);
    if (count < 999'500)
        return std::to_string(roundedWhole(double(count) / 1000.0)) + "k";
    return oneDecimalText(double(count) / 1'000'000.0) + "M";
}

std::string WorkFormat::date(Date date, const QTimeZone &zone)
{
    return britishDate(date, QStringLiteral("d MMM"), zone);
}

std::string WorkFormat::clock(Date date, const QTimeZone &zone)
{
    return britishDate(date, QStringLiteral("HH:mm"), zone);
}

std::string WorkFormat::duration(double seconds)
{
    const std::int64_t whole = roundedWhole(seconds);
    if (whole <= 59)
        return std::to_string(whole) + "s";
    if (whole <= 3599)
        return std::to_string(whole / 60) + "m";
    char text[64];
    std::snprintf(text, sizeof text, "%lldh %02lldm", static_cast<long long>(whole / 3600),
                  static_cast<long long>((whole / 60) % 60));
    return text;
}

std::string WorkFormat::minutes(double seconds)
{
    const std::int64_t whole = seconds <= 60 ? 1 : roundedWhole(std::ceil(seconds / 60));
    return "~" + std::to_string(whole) + " min";
}

std::string WorkFormat::merging(std::int64_t stories)
{
    static const char *const words[] = {"zero", "one", "two",   "three", "four", "five",
                                        "six",  "seven", "eight", "nine",  "ten"};
    if (stories <= 1)
        return "when it merges";
    if (stories == 2)
        return "when both merge";
    if (stories <= 10)
        return std::string("when all ") + words[stories] + " merge";
    return "when all " + std::to_string(stories) + " merge";
}

std::string WorkFormat::testTime(double seconds)
{
    const std::int64_t whole = roundedWhole(seconds);
    if (whole <= 59)
        return std::to_string(whole) + "s";
    if (whole % 60 == 0)
        return std::to_string(whole / 60) + "m";
    return std::to_string(whole / 60) + "m " + std::to_string(whole % 60) + "s";
}

} // namespace quorl
