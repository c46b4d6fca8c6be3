#include "conversations/claude_activity.h"

#include <algorithm>

namespace quorl {

bool ClaudeActivity::foreground() const
{
    if (reportedForeground)
        return *reportedForeground;
    if (loopState == "running")
        return true;
    return loopState == "unknown"
        && std::any_of(pending.begin(), pending.end(), [](const auto &item) { return item.second == "started"; });
}

bool ClaudeActivity::working() const
{
    return foreground() || loopState == "requires_action" || !pending.empty() || !tasks.empty();
}

} // namespace quorl
