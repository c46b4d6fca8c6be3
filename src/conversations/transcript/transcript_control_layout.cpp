#include "conversations/transcript/transcript_control_layout.h"

#include "conversations/conversation_code_run.h"

#include <algorithm>

namespace quorl::TranscriptControlLayout {

bool hasNoControls(const TranscriptEntry &entry)
{
    return entry.role == "Interrupted" || entry.role == "Interrupted during a tool call";
}

bool hasMessageControls(const TranscriptEntry &entry, bool documentMode)
{
    return !documentMode && !entry.isActivity() && !hasNoControls(entry);
}

bool hasHistoryButton(const TranscriptEntry &entry, bool historyActionSet)
{
    return historyActionSet && entry.checkpoint.has_value();
}

MessageColumn messageColumn(const TranscriptEntry &entry, const QRectF &box, double visibleTop, bool withHistory)
{
    const bool person = entry.category() == TranscriptEntry::Category::person && !entry.line;
    const double height = withHistory ? 78 : 52;
    const double x = person ? box.left() - 34 : box.right() + 6;
    const double top = std::min(std::max(box.top() + 4, box.bottom() - height), std::max(box.top() + 4, visibleTop + 4));
    return {x, top, height};
}

QRectF copyCodeFrame(const QRectF &codeBox)
{
    return {codeBox.right() - 68, codeBox.top() + 7, 60, 22};
}

QRectF runCodeFrame(const QRectF &codeBox)
{
    return {codeBox.right() - 130, codeBox.top() + 7, 56, 22};
}

std::optional<std::string> runCommand(const TranscriptEntry &entry, const TranscriptCode &code, bool canRunCode)
{
    if (!canRunCode || entry.isActivity() || hasNoControls(entry))
        return std::nullopt;
    return ConversationCodeRun::command(code.language(), code.source());
}

} // namespace quorl::TranscriptControlLayout
