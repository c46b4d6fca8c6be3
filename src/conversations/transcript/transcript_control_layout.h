#pragma once

#include "conversations/transcript/transcript_code.h"
#include "conversations/transcript/transcript_entry.h"

#include <QRectF>

#include <optional>
#include <string>

namespace quorl {

// Where the floating controls of a transcript sit and which blocks get
// them. Pure rules over boxes in the text's coordinates (y grows down).
namespace TranscriptControlLayout {

inline constexpr double buttonWidth = 28;
inline constexpr double buttonHeight = 24;
inline constexpr double formattedOffset = 26;
inline constexpr double historyOffset = 52;

// No controls at all: the interruption rows.
bool hasNoControls(const TranscriptEntry &entry);
// The message column: never on activity rows or in document mode.
bool hasMessageControls(const TranscriptEntry &entry, bool documentMode);
bool hasHistoryButton(const TranscriptEntry &entry, bool historyActionSet);

struct MessageColumn {
    double x = 0;
    double top = 0;
    double height = 0;

    bool operator==(const MessageColumn &) const = default;
};

// The column beside a message's box: right of it (agents, rows with a
// line), left of it for the person's own messages, and kept at the top of
// the visible area while the message scrolls past, within the message.
MessageColumn messageColumn(const TranscriptEntry &entry, const QRectF &box, double visibleTop, bool withHistory);

// The frames of a code block's "Copy" and "Run" buttons.
QRectF copyCodeFrame(const QRectF &codeBox);
QRectF runCodeFrame(const QRectF &codeBox);

// The command a code block's "Run" button runs, when it gets one: never on
// activity rows, and only when the host can run code.
std::optional<std::string> runCommand(const TranscriptEntry &entry, const TranscriptCode &code, bool canRunCode);

} // namespace TranscriptControlLayout

} // namespace quorl
