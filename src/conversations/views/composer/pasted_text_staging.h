#pragma once

#include <QtGlobal>

class QMimeData;

namespace quorl {

class AppModel;
class ConversationRuntime;

// Past this many UTF-16 code units the editor holds the window while it lays
// the text out, and again at every repaint and caret blink: a text of a
// hundred thousand lays out within the blink of an eye, one of a million
// takes half a second, one of fifty million minutes.
inline constexpr qsizetype longestTextPastedInline = 100'000;

// Takes pasted or dropped text too long for the editor as a text attachment,
// "Pasted text.txt", encoded and written off the main thread while the
// runtime's staging count is raised; a failure leaves its sentence as the
// runtime's error, and the text stays where it came from. False for content
// without text or with text the editor takes at once.
bool stageLongPastedText(AppModel &model, const QMimeData &content, ConversationRuntime &runtime);

} // namespace quorl
