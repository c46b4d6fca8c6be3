#include "conversations/usage/compaction_policy.h"

#include "conversations/lifecycle/work_format.h"

namespace quorl {

std::string CompactionReason::label() const
{
    if (kind == Kind::limit)
        return "Quorl · Compacting at the limit, " + WorkFormat::tokenCount(used) + " of " + WorkFormat::tokenCount(limit);
    return "Quorl · Compacting before the cache cools, " + WorkFormat::tokenCount(context) + " in context";
}

std::string CompactionPolicy::instruction(std::int64_t preserveRecentTurns)
{
    const std::int64_t kept = std::max<std::int64_t>(preserveRecentTurns, 1);
    return "/compact Keep the last " + std::to_string(kept) + (kept >= 2 ? " turns" : " turn")
           + " as they are, with every file path, command and decision in them; summarise everything earlier.";
}

} // namespace quorl
