#pragma once

#include <QString>

#include <optional>

namespace quorl {

// The UTF-16 offset after the first `count` user-perceived characters
// (grapheme clusters), or none when the text has no more than `count` of
// them. Limits a person reads by count characters this way, so a cut never
// splits an accented letter or an emoji.
std::optional<qsizetype> offsetAfterCharacters(const QString &text, qsizetype count);

// The first `count` user-perceived characters of the text, or all of it.
QString firstCharacters(const QString &text, qsizetype count);

// The UTF-16 offset after the most user-perceived characters whose UTF-8
// form takes at most `bytes`, or none when the whole text does. A single
// first character longer than that (a letter with a hundred marks) is cut
// between its code points instead, so something of it is kept.
std::optional<qsizetype> offsetWithinBytes(const QString &text, qsizetype bytes);

} // namespace quorl
