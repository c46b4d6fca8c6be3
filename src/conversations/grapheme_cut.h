#pragma once

#include <QString>

#include <optional>

namespace quorl {

// The UTF-16 offset after the first `count` user-perceived characters
// (grapheme clusters), or none when the text has no more than `count`.
std::optional<qsizetype> offsetAfterGraphemes(const QString &text, qsizetype count);

} // namespace quorl
