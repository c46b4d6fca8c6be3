#pragma once

#include "app/agents/codex_history.h"
#include "conversations/conversation_history_action.h"
#include "conversations/transcript/transcript_entry.h"

#include <QUuid>

#include <cstddef>
#include <optional>
#include <string>

namespace quorl {

class ConversationRuntime;

// A point the person chose in a conversation's saved history, frozen with
// the history it was chosen from. Nothing acts on it once the conversation
// moved on: every history action asks matches() first, so stale indices
// never reach the back-end.
struct ConversationHistorySelection {
    // New for every choice, so a view presents one sheet per selection.
    QUuid id;
    ConversationHistoryAction action = ConversationHistoryAction::fork;
    // The record's session when the choice was made.
    std::optional<std::string> sessionID;
    TranscriptCheckpoint checkpoint;
    // The entry the person chose.
    TranscriptEntry entry;
    // The whole published transcript at that moment.
    TranscriptEntries entries;
    std::optional<CodexHistory> codexHistory;
    // The first and last entries carrying `checkpoint`; those between them
    // need not.
    std::size_t first = 0;
    std::size_t last = 0;

    // None when the entry carries no checkpoint (a live entry not yet
    // reloaded from saved history) or is no longer in the transcript.
    static std::optional<ConversationHistorySelection> make(ConversationHistoryAction action,
                                                            const TranscriptEntry &entry,
                                                            const ConversationRuntime &runtime);

    // Whether the runtime still shows exactly the history the choice was
    // made on: no reload pending, the same session, the same published and
    // pending entries, and the same Codex turns (the thread value itself
    // may have been read again).
    bool matches(const ConversationRuntime &runtime) const;
};

} // namespace quorl
