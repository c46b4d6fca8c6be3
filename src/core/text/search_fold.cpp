#include "core/text/search_fold.h"

#include <algorithm>

namespace quorl {

QString searchFolded(const QString &text)
{
    // Plain ASCII has nothing to decompose and no marks to drop; most titles
    // are, and a search folds every title it looks through.
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii)
        return text.toCaseFolded();
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString result;
    result.reserve(decomposed.size());
    for (const char32_t scalar : decomposed.toUcs4()) {
        const QChar::Category category = QChar::category(scalar);
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
            || category == QChar::Mark_Enclosing)
            continue;
        result.append(QString::fromUcs4(&scalar, 1));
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
