#pragma once

#include <QString>

#include <string>

namespace quorl {

// The form in which a person's search text and the texts searched compare:
// decomposed, without combining marks, case-folded, so "Café" and "CAFE"
// are one. Nothing is trimmed: a space typed is a space searched for.
QString searchFolded(const QString &text);
QString searchFolded(const std::string &text);

// Whether `text` holds `query` in the folded form; an empty query is held
// by every text.
bool foldedContains(const QString &text, const QString &query);
bool foldedContains(const std::string &text, const QString &query);

} // namespace quorl
