#pragma once

#include "core/text/text_lines.h"

#include <QString>
#include <QStringList>

#include <string>
#include <string_view>

namespace quorl {

// What one-line rules trim from a line's ends: tab and the space
// separators, the no-break space among them.
bool isLineSpace(char32_t character);

QString trimmedOfLineSpace(const QString &piece);
// The non-empty lines, each trimmed of line space, joined by `joiner`.
std::string joinedLines(std::string_view text, std::string_view joiner);

// Free text as one line for storing: the non-empty lines, each trimmed of
// tabs and space separators, joined by " · ".
std::string oneLine(std::string_view text);

} // namespace quorl
