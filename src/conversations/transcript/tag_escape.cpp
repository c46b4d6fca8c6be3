#include "conversations/transcript/tag_escape.h"

namespace quorl {
namespace {

constexpr std::string_view lessThan = "lt;";
constexpr std::string_view ampersand = "amp;";
constexpr std::string_view envelopeTag[] = {"quorl-agent-message"};

bool isTagNameEnd(std::string_view rest)
{
    if (rest.empty())
        return true;
    const char c = rest.front();
    return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Whether `rest`, the text just after a "<", goes on as one of the tags,
// opening or closing.
bool startsTag(std::string_view rest, std::span<const std::string_view> tags)
{
    if (rest.starts_with('/'))
        rest.remove_prefix(1);
    for (std::string_view tag : tags)
        if (rest.starts_with(tag) && isTagNameEnd(rest.substr(tag.size())))
            return true;
    return false;
}

// Whether `rest`, the text just after an "&", spells "amp;" any number of
// times, then "lt;" and one of the tags: the escaped form of a tag's "<".
bool startsEscapedTag(std::string_view rest, std::span<const std::string_view> tags)
{
    while (rest.starts_with(ampersand))
        rest.remove_prefix(ampersand.size());
    return rest.starts_with(lessThan) && startsTag(rest.substr(lessThan.size()), tags);
}

} // namespace

std::string tagEscaped(std::string_view text, std::span<const std::string_view> tags)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (std::size_t index = 0; index < text.size(); ++index) {
        const char c = text[index];
        if (c == '<' && startsTag(text.substr(index + 1), tags))
            escaped += "&lt;";
        else if (c == '&' && startsEscapedTag(text.substr(index + 1), tags))
            escaped += "&amp;";
        else
            escaped += c;
    }
    return escaped;
}

std::string tagUnescaped(std::string_view text, std::span<const std::string_view> tags)
{
    std::string unescaped;
    unescaped.reserve(text.size());
    for (std::size_t index = 0; index < text.size(); ++index) {
        const std::string_view rest = text.substr(index + 1);
        if (text[index] == '&' && rest.starts_with(lessThan) && startsTag(rest.substr(lessThan.size()), tags)) {
            unescaped += '<';
            index += lessThan.size();
        } else if (text[index] == '&' && rest.starts_with(ampersand)
                   && startsEscapedTag(rest.substr(ampersand.size()), tags)) {
            unescaped += '&';
            index += ampersand.size();
        } else {
            unescaped += text[index];
        }
    }
    return unescaped;
}

std::string envelopeEscaped(std::string_view text)
{
    return tagEscaped(text, envelopeTag);
}

std::string envelopeUnescaped(std::string_view text)
{
    return tagUnescaped(text, envelopeTag);
}

} // namespace quorl
