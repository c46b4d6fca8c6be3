#include "conversations/usage/claude_activity.h"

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

ClaudeActivity ClaudeActivity::fromReport(const JSONValue &params)
{
    ClaudeActivity activity;
    activity.resident = params["resident"].boolean();
    activity.loopState = params["loopState"].string().value_or("unknown");
    if (params["foreground"].kind() == JSONValue::Kind::boolean)
        activity.reportedForeground = params["foreground"].boolean();
    for (const JSONValue &item : params["pending"].array())
        if (const auto id = item["id"].string())
            activity.pending[*id] = item["state"].string().value_or("accepted");
    for (const JSONValue &task : params["tasks"].array())
        if (const auto id = task["id"].string()) {
            activity.tasks[*id] = task["description"].string().value_or("Background task");
            activity.taskDetails[*id] = task;
        }
    return activity;
}

bool ClaudeActivity::working() const
{
    return foreground() || loopState == "requires_action" || !pending.empty() || !tasks.empty();
}

} // namespace quorl
