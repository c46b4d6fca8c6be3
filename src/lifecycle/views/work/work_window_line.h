#pragma once

class QString;
class QVBoxLayout;

namespace quorl {

// What a work window shows in place of its card: a small busy indicator
// until its first snapshot lands, else the one line that says what is
// missing. Whatever the column held goes.
void showWorkWindowLine(QVBoxLayout &column, bool loading, const QString &text);

} // namespace quorl
