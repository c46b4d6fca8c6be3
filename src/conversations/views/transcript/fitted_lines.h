#pragma once

#include <QStringList>

class QFont;

namespace quorl {

// The lines `text` wraps to at `width` in `font`, at most `lines` of them,
// the last cut with an ellipsis when more would follow; line breaks in the
// text read as spaces. Never empty.
QStringList fittedLines(const QString &text, const QFont &font, int width, int lines);

} // namespace quorl
