#pragma once

#include <QSize>
#include <QString>

class QWidget;

namespace quorl::testing {

// The smallest screen every window must open on whole: a 1280 × 720 one.
inline constexpr QSize smallScreen{1280, 720};

// Lays the scene, a child of `host` drawn at `size`, out at that size
// bounded by the small screen, as a window opening there would be, and
// says what keeps it from
// showing every control: a minimum size larger than the screen, or the
// first control that stands outside the window (one inside a scrolling
// area is reached by scrolling). Empty when nothing does.
QString smallScreenShortfall(QWidget &host, QWidget &scene, QSize size);

} // namespace quorl::testing
