#include "core/text/text_lines.h"

namespace quorl {

bool isLineBreak(char32_t character)
{
    return (character >= 0x0A && character <= 0x0D) || character == 0x85 || character == 0x2028
        || character == 0x2029;
}

std::vector<std::string_view> linesAtLineFeeds(std::string_view text)
{
    std::vector<std::string_view> result;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            result.push_back(text.substr(start));
            return result;
        }
        result.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

QStringList linesAtLineBreaks(const QString &text)
{
    QStringList result;
    qsizetype start = 0;
    for (qsizetype index = 0; index < text.size(); ++index) {
        if (!isLineBreak(text[index]))
            continue;
        result.append(text.mid(start, index - start));
        if (text[index] == u'\r' && index + 1 < text.size() && text[index + 1] == u'\n')
            ++index;
        start = index + 1;
    }
    result.append(text.mid(start));
    return result;
}

QStringList splitAtLineBreaks(const QString &text)
{
    QStringList pieces;
    qsizetype start = 0;
    for (qsizetype at = 0; at <= text.size(); ++at) {
        // Every break lies in the basic plane, so no surrogate is one.
        if (at < text.size() && !isLineBreak(text[at]))
            continue;
        pieces.append(text.sliced(start, at - start));
        start = at + 1;
    }
    return pieces;
}

} // namespace quorl
