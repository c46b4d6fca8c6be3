#pragma once

#include <string>

namespace quorl {

// How an epic's retro stands once the epic is out and has no report card.
enum class RetroState { notStarted, writing, heldByLimit, stopped };

// "Not started", "Writing", "Held by a limit", "Stopped".
std::string title(RetroState state);
// "its retro has not started", "writing its report card", …
std::string noteText(RetroState state);

} // namespace quorl
