#pragma once

#include <QString>

class QLabel;

namespace quorl {

// Shows `text`, which the registry gave (a person's or an author's name),
// on the label's one line: its control characters as their pictures, so a
// line feed does not break the row in two, while it is read out as it is.
// However long, it never widens its row: past the space it is given, the
// label cuts it at its edge.
void showOnOneLine(QLabel &label, const QString &text);

} // namespace quorl
