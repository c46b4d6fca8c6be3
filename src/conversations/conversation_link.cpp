#include "conversations/conversation_link.h"

#include "core/json/state_json.h"
#include "core/text/hex_digit.h"

#include <QString>

#include <vector>

namespace quorl {

namespace {

// A URL's generic parts (RFC 3986); each optional part is absent when its
// delimiter is missing, and present but empty when only the delimiter is.
struct URLParts {
    std::string_view scheme;
    std::optional<std::string_view> authority;
    std::string_view path;
    std::optional<std::string_view> query;
    std::optional<std::string_view> fragment;
};

bool isURLCharacter(char c)
{
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7f)
        return false;
    return std::string_view("\"<>\\^`{|}").find(c) == std::string_view::npos;
}

bool isSchemeCharacter(char c, bool first)
{
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (first)
        return letter;
    return letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

std::optional<URLParts> split(std::string_view text)
{
    for (char c : text)
        if (!isURLCharacter(c))
            return std::nullopt;
    URLParts parts;
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return std::nullopt;
    for (std::size_t i = 0; i < colon; ++i)
        if (!isSchemeCharacter(text[i], i == 0))
            return std::nullopt;
    parts.scheme = text.substr(0, colon);
    std::string_view rest = text.substr(colon + 1);
    if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
        parts.fragment = rest.substr(hash + 1);
        rest = rest.substr(0, hash);
    }
    if (const auto question = rest.find('?'); question != std::string_view::npos) {
        parts.query = rest.substr(question + 1);
        rest = rest.substr(0, question);
    }
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const auto slash = rest.find('/');
        parts.authority = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    parts.path = rest;
    return parts;
}

// None for a malformed escape or bytes that are not UTF-8.
std::optional<std::string> percentDecoded(std::string_view text)
{
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            bytes += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hexDigitValue(text[i + 1]);
        const int low = hexDigitValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
    }
    if (QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())).toStdString() != bytes)
        return std::nullopt;
    return bytes;
}

// The parts of a link whose authority is exactly `host`, without user,
// password or port, and which has neither query nor fragment.
std::optional<URLParts> bareLink(std::string_view url, std::string_view scheme, std::string_view host)
{
    const auto parts = split(url);
    if (!parts || parts->scheme != scheme || parts->authority != host)
        return std::nullopt;
    if (parts->query || parts->fragment)
        return std::nullopt;
    return parts;
}

std::vector<std::string_view> segments(std::string_view path)
{
    std::vector<std::string_view> found;
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto slash = path.find('/', start);
        const auto end = slash == std::string_view::npos ? path.size() : slash;
        if (end > start)
            found.push_back(path.substr(start, end - start));
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    return found;
}

} // namespace

std::string ConversationLink::of(const QUuid &conversation)
{
    return std::string(conversationPrefix) + uppercaseUUID(conversation);
}

std::optional<QUuid> ConversationLink::conversationID(std::string_view url)
{
    const auto parts = bareLink(url, "quorl-native-poc", "chat");
    if (!parts)
        return std::nullopt;
    const auto found = segments(parts->path);
    if (found.size() != 1)
        return std::nullopt;
    const auto text = percentDecoded(found.front());
    if (!text)
        return std::nullopt;
    return parseUUID(*text);
}

std::optional<std::string> ConversationLink::patternID(std::string_view url)
{
    const auto parts = bareLink(url, "quorl", "install-pattern");
    if (!parts)
        return std::nullopt;
    std::string_view path = parts->path;
    while (path.starts_with('/'))
        path.remove_prefix(1);
    while (path.ends_with('/'))
        path.remove_suffix(1);
    if (path.empty() || path.find('/') != std::string_view::npos)
        return std::nullopt;
    const auto id = percentDecoded(path);
    if (!id || id->starts_with('/') || id->find("..") != std::string::npos || id->find('?') != std::string::npos)
        return std::nullopt;
    return id;
}

} // namespace quorl
