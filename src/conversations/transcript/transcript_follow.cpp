#include "conversations/transcript/transcript_follow.h"

#include <algorithm>

namespace quorl::TranscriptFollow {

double horizontalInset(double width)
{
    return std::max((width - columnWidth) * 0.5, minimumInset);
}

bool isNearTail(double visibleBottom, double textBottom)
{
    return visibleBottom >= textBottom - tailSlack;
}

Step afterScroll(const ScrollState &state)
{
    if (!state.originChanged || state.scrollingToTail || state.documentMode)
        return Step::nothing;
    if (state.byPerson)
        return Step::repin;
    // The text grew or the layout moved: a pinned view goes back, unless a
    // selection holds it where it is.
    return state.pinned && state.selectionEmpty ? Step::scrollToTail : Step::nothing;
}

bool keepsTailOnResize(bool pinned, bool documentMode, bool selectionEmpty)
{
    return pinned && !documentMode && selectionEmpty;
}

} // namespace quorl::TranscriptFollow
