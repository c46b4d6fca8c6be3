#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorl {

// Content moved out of the agent's context into a file it can be restored
// from, as the pruning mark at the start of a text states it.
struct TranscriptArchive {
    std::string kind;
    std::string path;
    std::int64_t sizeBytes = 0;
    std::int64_t estimatedTokens = 0;

    bool operator==(const TranscriptArchive &) const = default;

    // The mark the text begins with; none for ordinary text or a mark whose
    // numbers do not read.
    static std::optional<TranscriptArchive> parse(std::string_view text);
};

} // namespace quorl
