#pragma once

#include <QString>

#include <optional>

namespace quorl {

// The UTF-16 offset after the first `count` user-perceived characters
// (grapheme clusters), or none when the text has no more than `count` of
// them. Limits a person reads by count characters this way, so a cut never
// splits an accented letter or an emoji.
std::optional<qsizetype> offsetAfterCharacters(const QString &text, qsizetype count);

} // namespace quorl
