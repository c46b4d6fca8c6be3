#pragma once

namespace quorl {

// The tone of a state pill: its text colour and its fill. Read models pick
// it, so it lives apart from the pill that draws it.
enum class StatusTone { plain, ready, moving, next, done, you, working };

// The mark that may lead a state: a run's (blue, blinking) or the person's
// (amber, steady). Read models pick it too.
enum class StatusMark { run, you };

} // namespace quorl
