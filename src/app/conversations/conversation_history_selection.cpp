#include "app/conversations/conversation_history_selection.h"

#include "app/conversations/conversation_runtime.h"

#include <algorithm>

namespace quorl {

std::optional<ConversationHistorySelection> ConversationHistorySelection::make(ConversationHistoryAction action,
                                                                               const TranscriptEntry &entry,
                                                                               const ConversationRuntime &runtime)
{
    if (!entry.checkpoint)
        return std::nullopt;
    const SharedEntriesView entries = runtime.entries();
    if (std::find(entries.begin(), entries.end(), entry) == entries.end())
        return std::nullopt;
    const auto carries = [&entry](const TranscriptEntry &candidate) {
        return candidate.checkpoint == entry.checkpoint;
    };
    const auto first = std::find_if(entries.begin(), entries.end(), carries);
    const auto last = std::find_if(entries.rbegin(), entries.rend(), carries);
    ConversationHistorySelection selection;
    selection.id = QUuid::createUuid();
    selection.action = action;
    selection.entry = entry;
    selection.sessionID = runtime.record().sessionID;
    selection.checkpoint = *entry.checkpoint;
    selection.entries = entries;
    selection.codexHistory = runtime.codexHistory;
    selection.first = static_cast<std::size_t>(first - entries.begin());
    selection.last = entries.size() - 1 - static_cast<std::size_t>(last - entries.rbegin());
    return selection;
}

bool ConversationHistorySelection::matches(const ConversationRuntime &runtime) const
{
    if (runtime.historyReloadRequired() || runtime.record().sessionID != sessionID)
        return false;
    if (runtime.entries() != entries || runtime.pendingEntries() != entries)
        return false;
    if (!runtime.codexHistory || !codexHistory)
        return !runtime.codexHistory && !codexHistory;
    return runtime.codexHistory->turns == codexHistory->turns;
}

} // namespace quorl
