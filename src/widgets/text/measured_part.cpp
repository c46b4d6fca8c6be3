#include "widgets/text/measured_part.h"

#include <algorithm>

namespace quorl {

namespace {

constexpr qsizetype charactersOfALine = 10'000;

} // namespace

QString measuredPart(const QString &text, int lines)
{
    const qsizetype limit = charactersOfALine * std::max(lines, 1);
    if (text.size() <= limit)
        return text;
    const qsizetype end = text[limit - 1].isHighSurrogate() ? limit - 1 : limit;
    return text.left(end) + QChar(0x2026);
}

} // namespace quorl
