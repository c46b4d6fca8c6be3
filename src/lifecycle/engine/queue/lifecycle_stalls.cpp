#include "lifecycle/engine/queue/lifecycle_stalls.h"

#include "app/conversations/conversation_runtime.h"
#include "lifecycle/engine/stretches/lifecycle_stretches.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace quorl {

bool LifecycleStalls::isQuiet(const ConversationRuntime &runtime)
{
    if (runtime.busy() || runtime.forking() || !runtime.approvals().empty() || runtime.compactionPending
        || runtime.cancelRequested)
        return false;
    return !LifecycleStretches::heldByUsageLimit(runtime.error());
}

std::string LifecycleStalls::minutes(double seconds)
{
    // Callers pass a fixed interval; for a count that is not a number or
    // does not fit, the text still says something sensible: none counts as
    // one minute, too many as the most a whole number holds.
    const double rounded = std::round(seconds / 60);
    std::int64_t count = 1;
    if (rounded >= 9.2e18)
        count = std::numeric_limits<std::int64_t>::max();
    else if (rounded >= 2)
        count = static_cast<std::int64_t>(rounded);
    return std::to_string(count) + (count >= 2 ? " minutes" : " minute");
}

} // namespace quorl
