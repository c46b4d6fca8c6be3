#include "core/text/user_characters.h"

#include <QTextBoundaryFinder>

namespace quorl {

std::optional<qsizetype> offsetAfterCharacters(const QString &text, qsizetype count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    while (finder.toNextBoundary() != -1) {
        if (++seen == count)
            return finder.position() < text.size() ? std::optional(finder.position()) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace quorl
