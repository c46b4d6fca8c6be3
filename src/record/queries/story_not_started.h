#pragma once

namespace quorl {

// Why a story that has not started waits: it may start, or it is held back.
// The work snapshot gives it to a story's row until the story has a
// developer conversation or is merged.
enum class StoryNotStarted { ready, held };

} // namespace quorl
