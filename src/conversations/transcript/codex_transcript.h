#pragma once

#include "conversations/transcript/transcript_entry.h"

#include <filesystem>
#include <optional>

namespace quorl {

class JSONValue;

// Turns one Codex thread item, live or from a saved thread, into the entry
// the transcript shows. Pure apart from reading image files, and only from
// inside the attachments folder; odd items give no entry, never a failure.
class CodexTranscript {
public:
    CodexTranscript() = delete;

    static std::optional<TranscriptEntry> entry(const JSONValue &item,
                                                const std::filesystem::path &attachmentsDirectory);
};

} // namespace quorl
