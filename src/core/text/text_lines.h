#pragma once

#include <QStringList>

#include <string_view>
#include <vector>

namespace quorl {

// The text split at every line feed; the last line is whatever follows the
// last line feed, empty when the text ends with one. Carriage returns stay.
std::vector<std::string_view> linesAtLineFeeds(std::string_view text);

// The Unicode line breaks: line feed, vertical tab, form feed, carriage
// return, next line, and the line and paragraph separators.
bool isLineBreak(char32_t character);
inline bool isLineBreak(QChar character)
{
    return isLineBreak(char32_t(character.unicode()));
}

// The text split at every line break, "\r\n" being one break; empty lines
// are kept.
QStringList linesAtLineBreaks(const QString &text);
// The text cut at every line break, each by itself, so a carriage return
// and line feed pair leaves an empty piece between them.
QStringList splitAtLineBreaks(const QString &text);

} // namespace quorl
