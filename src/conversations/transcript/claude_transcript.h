#pragma once

#include "conversations/transcript/shared_entries_view.h"
#include "conversations/transcript/transcript_entry.h"

#include <string>
#include <string_view>

namespace quorl {

class JSONValue;

// Turns Claude message events (the agent's own message objects, live or from
// saved history) into transcript entries. Pure: odd or missing members read
// as absent, and an event that shows nothing gives no entries.
class ClaudeTranscript {
public:
    ClaudeTranscript() = delete;

    // The entries of one event, in block order; ids start with the event's
    // uuid so a later copy of the event replaces them.
    static TranscriptEntries entries(const JSONValue &event);
    // Copies of the compaction entries whose after-count a later usage now
    // gives, filled in; entries that need no change are left out.
    static TranscriptEntries settleCompactions(const TranscriptEntries &entries);
    // As above, of shared entries, as a conversation keeps them: read in
    // place, not copied.
    static TranscriptEntries settleCompactions(SharedEntriesView entries);
    // The whole list with settled compactions in place.
    static TranscriptEntries settled(TranscriptEntries entries);
    // The text as a Markdown code fence long enough that no line of the text
    // can close it.
    static std::string fenced(std::string_view text, std::string_view language);
};

} // namespace quorl
