#pragma once

namespace quorl {

// How a transcript's scroll position follows the end of its text. Pure
// rules; the text view feeds them its geometry and its flags.
namespace TranscriptFollow {

// How close to the end the visible bottom must be to count as at the end.
inline constexpr double tailSlack = 40;
// The widest the reading column grows; the rest is shared by both sides.
inline constexpr double columnWidth = 920;
inline constexpr double minimumInset = 24;
inline constexpr double verticalInset = 24;

// The horizontal inset that centres the reading column in `width`.
double horizontalInset(double width);

// Whether the visible area's bottom lies within the slack of the text's end.
bool isNearTail(double visibleBottom, double textBottom);

// What a change of the scroll position asks for.
enum class Step {
    nothing,     // the view moved itself, or the position did not move
    scrollToTail,
    repin,       // the person scrolled: the pin becomes "is near the tail"
};

struct ScrollState {
    bool originChanged = true;
    bool scrollingToTail = false;
    bool documentMode = false;
    // The person scrolls (keys, wheel, find jumps, a drag of the bar).
    bool byPerson = false;
    bool pinned = true;
    bool selectionEmpty = true;
};

Step afterScroll(const ScrollState &state);

// Whether a size change the person did not make returns to the tail: only
// while pinned, outside document mode and with nothing selected.
bool keepsTailOnResize(bool pinned, bool documentMode, bool selectionEmpty);

} // namespace TranscriptFollow

} // namespace quorl
