#pragma once

#include "platform/theme/quorl_theme.h"

namespace quorl::SystemColours {

// The desktop toolkit's named accent colours, in their light and dark forms,
// for the few places that mean "the system's red" rather than a theme colour.
inline constexpr ThemeColour red = QuorlTheme::adaptive("#ff3b30", "#ff453a");
// The red as text: the fill red is too light to read on a light ground (and
// too dark on the dark error fill), so words take a deeper form of its hue.
inline constexpr ThemeColour redText = QuorlTheme::adaptive("#b3261e", "#ffa198");
inline constexpr ThemeColour orange = QuorlTheme::adaptive("#ff9500", "#ff9f0a");
inline constexpr ThemeColour blue = QuorlTheme::adaptive("#007aff", "#0a84ff");
inline constexpr ThemeColour cyan = QuorlTheme::adaptive("#32ade6", "#64d2ff");
inline constexpr ThemeColour purple = QuorlTheme::adaptive("#af52de", "#bf5af2");
inline constexpr ThemeColour pink = QuorlTheme::adaptive("#ff2d55", "#ff375f");
// Secondary text: the ink at 80 % over whatever it lies on, which keeps it
// readable on the tinted input fills too.
inline constexpr ThemeColour secondary = {qRgba(60, 60, 67, 204), qRgba(235, 235, 245, 204)};

} // namespace quorl::SystemColours
