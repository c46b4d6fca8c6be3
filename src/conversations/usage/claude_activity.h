#pragma once

#include "core/json/json_value.h"

#include <map>
#include <optional>
#include <string>

namespace quorl {

// The Claude bridge's latest report of what a conversation's session does.
struct ClaudeActivity {
    bool resident = false;
    std::string loopState = "unknown";
    std::optional<bool> reportedForeground;
    std::map<std::string, std::string> pending;
    std::map<std::string, std::string> tasks;
    std::map<std::string, JSONValue> taskDetails;

    // Whether the report shows the agent at work, in the foreground or not.
    bool working() const;
    // Whether the agent works in the foreground: a reported flag wins; without
    // one the loop state tells, and an unknown loop state with a started
    // pending item counts as running.
    bool foreground() const;

    bool operator==(const ClaudeActivity &) const = default;

    // From the params of a "session/state" notification. Entries without a
    // text id are skipped and a later entry replaces an earlier one with the
    // same id; a pending entry without a state counts as accepted.
    static ClaudeActivity fromReport(const JSONValue &params);
};

} // namespace quorl
