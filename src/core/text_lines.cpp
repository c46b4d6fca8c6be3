#include "core/text_lines.h"

namespace quorl {
bool isLineBreakCharacter(QChar character)
{
    switch (character.unicode()) {
    case u'\n':
    case u'\r':
    case u'\v':
    case u'\f':
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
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
        if (!isLineBreakCharacter(text[index]))
            continue;
        result.append(text.mid(start, index - start));
        if (text[index] == u'\r' && index + 1 < text.size() && text[index + 1] == u'\n')
            ++index;
        start = index + 1;
    }
    result.append(text.mid(start));
    return result;
}

} // namespace quorl
