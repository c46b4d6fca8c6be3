#pragma once

#include <QString>
#include <QStringView>
#include <QTextOption>

class QPlainTextEdit;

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

// How a view of `text` wraps it: anywhere when it holds a line longer than
// longestWordWrappedLine, at word boundaries otherwise.
QTextOption::WrapMode wrapModeSuiting(QStringView text);

// Replaces the editor's text, wrapping as wrapModeSuiting says.
void setPlainTextWrappingToSuit(QPlainTextEdit &editor, const QString &text);

// Does `replace`, which puts `text` in the editor, under the wrapping that
// suits it. A change of mode lays the editor's text out again, so the mode
// changes while the text without the long line is in: neither text is then
// laid out at word boundaries with one.
template<typename Replace>
void replacingWrappedToSuit(QPlainTextEdit &editor, QStringView text, Replace replace);

} // namespace quorl

#include <QPlainTextEdit>

namespace quorl {

template<typename Replace>
void replacingWrappedToSuit(QPlainTextEdit &editor, QStringView text, Replace replace)
{
    const QTextOption::WrapMode mode = wrapModeSuiting(text);
    if (mode == QTextOption::WrapAnywhere)
        editor.setWordWrapMode(mode);
    replace();
    editor.setWordWrapMode(mode);
}

} // namespace quorl
