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

std::optional<qsizetype> offsetWithinBytes(const QString &text, qsizetype bytes)
{
    const auto sizeUpTo = [&text](qsizetype end) { return QStringView(text).left(end).toUtf8().size(); };
    if (sizeUpTo(text.size()) <= bytes)
        return std::nullopt;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype kept = 0;
    qsizetype used = 0;
    for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary()) {
        used += QStringView(text).mid(kept, next - kept).toUtf8().size();
        if (used > bytes)
            break;
        kept = next;
    }
    if (kept > 0)
        return kept;
    // Not even the first character fits: keep its code points that do.
    qsizetype at = 0;
    used = 0;
    while (at < text.size()) {
        const qsizetype width = text.at(at).isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
        used += QStringView(text).mid(at, width).toUtf8().size();
        if (used > bytes)
            break;
        at += width;
    }
    return at;
}

QString firstCharacters(const QString &text, qsizetype count)
{
    return text.left(offsetAfterCharacters(text, count).value_or(text.size()));
}

} // namespace quorl
