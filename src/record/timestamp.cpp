#include "record/timestamp.h"

#include "core/quorl_error.h"

#include <cstdio>

namespace quorl {
namespace {

using namespace std::chrono;

bool readDigits(std::string_view text, std::size_t at, std::size_t count, int &out)
{
    out = 0;
    for (std::size_t index = at; index < at + count; ++index) {
        const char digit = text[index];
        if (digit < '0' || digit > '9')
            return false;
        out = out * 10 + (digit - '0');
    }
    return true;
}

[[noreturn]] void throwMalformed(std::string_view text)
{
    throw QuorlError("Malformed timestamp '" + std::string(text) + "' in the record.");
}

} // namespace

std::string Timestamp::format(Date date)
{
    const auto inMilliseconds = floor<milliseconds>(date);
    const auto day = floor<days>(inMilliseconds);
    const year_month_day calendar{day};
    const hh_mm_ss<milliseconds> time{inMilliseconds - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", int(calendar.year()),
                  unsigned(calendar.month()), unsigned(calendar.day()), int(time.hours().count()),
                  int(time.minutes().count()), int(time.seconds().count()), int(time.subseconds().count()));
    return text;
}

Date Timestamp::parse(std::string_view text)
{
    if (text.size() != 24 || text[23] != 'Z' || text[4] != '-' || text[7] != '-' || text[10] != 'T'
        || text[13] != ':' || text[16] != ':' || text[19] != '.')
        throwMalformed(text);
    int yearValue, monthValue, dayValue, hour, minute, second, millisecond;
    if (!readDigits(text, 0, 4, yearValue) || !readDigits(text, 5, 2, monthValue) || !readDigits(text, 8, 2, dayValue)
        || !readDigits(text, 11, 2, hour) || !readDigits(text, 14, 2, minute) || !readDigits(text, 17, 2, second)
        || !readDigits(text, 20, 3, millisecond))
        throwMalformed(text);
    const year_month_day calendar{year(yearValue), month(unsigned(monthValue)), day(unsigned(dayValue))};
    if (!calendar.ok() || hour > 23 || minute > 59 || second > 59)
        throwMalformed(text);
    const sys_time<milliseconds> time =
        sys_days(calendar) + hours(hour) + minutes(minute) + seconds(second) + milliseconds(millisecond);
    // A Date counts nanoseconds in 64 bits, from 1677 to 2262: a time
    // beyond them (a record written elsewhere) would wrap to another one.
    if (time < ceil<milliseconds>(Date::min()) || time > floor<milliseconds>(Date::max()))
        throwMalformed(text);
    return Date(time);
}

} // namespace quorl
