#include "core/text/search_fold.h"

#include <QList>

#include <algorithm>

namespace quorl {

namespace {

// Qt decomposes a text in place, moving its whole tail at every character
// it decomposes: a pattern of two megabytes in French took seconds at every
// keystroke of a search. A text decomposes as its pieces do, apart from the
// order of the marks, which are dropped, so it is decomposed a piece at a
// time.
constexpr qsizetype decomposedPiece = 1024;

void appendFoldedPiece(QString &result, QStringView piece)
{
    const QString decomposed = piece.toString().normalized(QString::NormalizationForm_D);
    for (const char32_t scalar : decomposed.toUcs4()) {
        const QChar::Category category = QChar::category(scalar);
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
            || category == QChar::Mark_Enclosing)
            continue;
        if (QChar::requiresSurrogates(scalar)) {
            result.append(QChar(QChar::highSurrogate(scalar)));
            result.append(QChar(QChar::lowSurrogate(scalar)));
        } else {
            result.append(QChar(char16_t(scalar)));
        }
    }
}

} // namespace

QString searchFolded(const QString &text)
{
    // Plain ASCII has nothing to decompose and no marks to drop; most titles
    // are, and a search folds every title it looks through.
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii)
        return text.toCaseFolded();
    QString result;
    result.reserve(text.size());
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = std::min(text.size(), start + decomposedPiece);
        // A piece never ends between the two halves of a surrogate pair.
        if (end < text.size() && text.at(end - 1).isHighSurrogate())
            ++end;
        appendFoldedPiece(result, QStringView(text).mid(start, end - start));
        start = end;
    }
    return result.toCaseFolded();
}

QString searchFolded(const std::string &text)
{
    return searchFolded(QString::fromStdString(text));
}

bool foldedContains(const QString &text, const QString &query)
{
    return query.isEmpty() || searchFolded(text).contains(searchFolded(query));
}

bool foldedContains(const std::string &text, const QString &query)
{
    return foldedContains(QString::fromStdString(text), query);
}

} // namespace quorl
