#include "conversations/grapheme_cut.h"

#include <QTextBoundaryFinder>

namespace quorl {

std::optional<qsizetype> offsetAfterGraphemes(const QString &text, qsizetype count)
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
