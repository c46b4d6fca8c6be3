#pragma once

#include <cstdint>
#include <string>

namespace quorl {

// Why the application started a compaction: the context reached the soft
// limit, or it was large while the cache was about to cool (an idle
// conversation, or one the person is about to write to).
struct CompactionReason {
    enum class Kind { limit, idle };

    Kind kind = Kind::idle;
    // For `limit`: the tokens in context and the soft limit they reached.
    std::int64_t used = 0;
    std::int64_t limit = 0;
    // For `idle`: the tokens in context when it was decided, 0 without a
    // context report.
    std::int64_t context = 0;

    static CompactionReason atLimit(std::int64_t used, std::int64_t limit) { return {Kind::limit, used, limit, 0}; }
    static CompactionReason whenIdle(std::int64_t context) { return {Kind::idle, 0, 0, context}; }

    bool operator==(const CompactionReason &) const = default;

    // The sender shown on the compaction turn.
    std::string label() const;
};

struct CompactionPolicy {
    // The compaction command: an ordinary turn the agent treats as one.
    static std::string instruction(std::int64_t preserveRecentTurns);
};

} // namespace quorl
