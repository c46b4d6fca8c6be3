#pragma once

#include <QStringView>

namespace quorl {

// Qt wraps a line at word boundaries by looking for a break in all of what
// is left of it, so a line without spaces (a minified file, a base64 blob)
// takes time growing with the square of its length at every layout. Up to
// this many characters that stays within a frame; the log window breaks its
// lines here, and the views that wrap text they did not write (the document
// window, the pattern cards and labels) wrap a longer one anywhere.
inline constexpr qsizetype longestWordWrappedLine = 8 * 1024;

// Whether a line of `text`, between line feeds, is longer than `bound`: one
// pass over the text, without copying it.
bool holdsLineLongerThan(QStringView text, qsizetype bound);

} // namespace quorl
