#pragma once

namespace quorl {

// The tone of a state pill: its text colour and its fill. Read models pick
// it, so it lives apart from the pill that draws it.
enum class StatusTone { plain, ready, moving, next, done, you, working };

} // namespace quorl
