#pragma once

namespace quorl {

// How an epic's retro stands once the epic is out and has no report card.
enum class RetroState { notStarted, writing, heldByLimit, stopped };

} // namespace quorl
