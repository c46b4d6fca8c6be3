#include "project/project_colour.h"

namespace quorl {

namespace {

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

char lowered(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::optional<std::string> hexColourKeepingCase(std::string_view text)
{
    if (text.empty() || text.front() != '#')
        return std::nullopt;
    const std::string_view digits = text.substr(1);
    if (digits.size() != 3 && digits.size() != 6)
        return std::nullopt;
    std::string colour = "#";
    for (const char digit : digits) {
        if (!isHexDigit(digit))
            return std::nullopt;
        colour += digit;
        if (digits.size() == 3)
            colour += digit;
    }
    return colour;
}

std::optional<std::string> projectColour(std::string_view text)
{
    auto colour = hexColourKeepingCase(text);
    if (colour)
        for (char &c : *colour)
            c = lowered(c);
    return colour;
}

} // namespace quorl
