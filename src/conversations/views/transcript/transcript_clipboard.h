#pragma once

#include <QString>

#include <functional>

class QClipboard;
class QTextDocumentFragment;

namespace quorl {

struct TranscriptEntry;

namespace TranscriptClipboard {

// Turns the copied text into HTML; throws QuorlError when it cannot.
using Conversion = std::function<QString(const QTextDocumentFragment &)>;

// Puts an entry on the clipboard as formatted text: its content rendered as
// an agent's reply in the light colours, without its header and its
// message frame, as HTML beside its markdown source as plain text. Linux
// applications paste HTML where the Mac pastes RTF. Throws QuorlError, and
// leaves the clipboard as it was, when the conversion fails.
void copyFormatted(const TranscriptEntry &entry, QClipboard &clipboard, const Conversion &conversion = {});

} // namespace TranscriptClipboard

} // namespace quorl
