#pragma once

#include <chrono>
#include <functional>

namespace quorl::testing {

// Runs the event loop until `condition` holds, for at most `timeout` of
// real time; returns whether it holds. For events that only the operating
// system decides the timing of, such as a child process ending.
bool waitUntil(const std::function<bool()> &condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(20));

// Runs the work the event loop has queued, for a few turns: what a change
// posts for later, and what that posts in turn.
void runPostedEvents(int turns = 3);

} // namespace quorl::testing
