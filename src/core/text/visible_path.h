#pragma once

#include <QString>

namespace quorl {

// The path as one line to read: each control character, which a font draws
// as nothing or as a break of the line, reads as its control picture (␊ for
// a line feed, ␉ for a tab, ␡ for delete), so that "new␊line.txt" is not
// taken for "newline.txt", nor for two paths. A character that turns the
// text around it, or that is drawn as nothing, reads as its code (⟨U+202E⟩),
// so that a name holding a right-to-left override before "fdp.exe" is not
// taken for one ending in "exe.pdf". Only what is drawn takes this form: a
// path copied or read out keeps its own characters.
QString visiblePath(const QString &path);

} // namespace quorl
