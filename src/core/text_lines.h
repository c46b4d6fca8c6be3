#pragma once

#include <QStringList>

#include <string_view>
#include <vector>

namespace quorl {

// The text split at every line feed; the last line is whatever follows the
// last line feed, empty when the text ends with one. Carriage returns stay.
std::vector<std::string_view> linesAtLineFeeds(std::string_view text);

// The text split at every Unicode line break (line feed, vertical tab, form
// feed, carriage return, next line, line and paragraph separators), "\r\n"
// being one break; empty lines are kept.
QStringList linesAtLineBreaks(const QString &text);
bool isLineBreakCharacter(QChar character);

} // namespace quorl
