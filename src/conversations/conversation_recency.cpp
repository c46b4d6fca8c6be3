#include "conversations/conversation_recency.h"

#include "core/json/json_value.h"
#include "core/time/internet_date.h"

#include <cctype>
#include <chrono>

namespace quorl {

std::optional<Date> ConversationRecency::timestamp(const JSONValue &value)
{
    const auto text = value.string();
    if (!text)
        return std::nullopt;
    // The fraction follows the seconds of "YYYY-MM-DDTHH:MM:SS".
    constexpr std::size_t fractionStart = 19;
    if (text->size() <= fractionStart || (*text)[fractionStart] != '.')
        return parseInternetDate(*text);
    std::size_t end = fractionStart + 1;
    double fraction = 0;
    double scale = 0.1;
    while (end < text->size() && std::isdigit(static_cast<unsigned char>((*text)[end]))) {
        fraction += ((*text)[end] - '0') * scale;
        scale /= 10;
        ++end;
    }
    if (end == fractionStart + 1)
        return std::nullopt;
    const auto whole = parseInternetDate(text->substr(0, fractionStart) + text->substr(end));
    if (!whole)
        return std::nullopt;
    return *whole + std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(fraction));
}

} // namespace quorl
