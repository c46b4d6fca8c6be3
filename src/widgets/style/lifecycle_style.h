#pragma once

#include "platform/theme/quorl_theme.h"

#include <span>

namespace quorl {

// The one palette of the lifecycle pages and windows. Every entry resolves
// against the palette it is painted with; the fixed entries simply have the
// same value in both appearances.
namespace LifecycleStyle {

namespace detail {
constexpr QRgb withOpacity(QRgb colour, double opacity)
{
    return (colour & 0x00ffffffu) | QRgb(opacity * 255 + 0.5) << 24;
}
constexpr ThemeColour fixed(const char (&value)[8])
{
    return QuorlTheme::adaptive(value, value);
}
constexpr ThemeColour fixed(const char (&value)[8], double opacity)
{
    const QRgb colour = withOpacity(QuorlTheme::detail::hexColour(value), opacity);
    return {colour, colour};
}
} // namespace detail

using QuorlTheme::adaptive;

inline constexpr ThemeColour background = adaptive("#ffffff", "#09090b");
inline constexpr ThemeColour foreground = adaptive("#09090b", "#fafafa");
inline constexpr ThemeColour card = adaptive("#ffffff", "#18181b");
inline constexpr ThemeColour muted = adaptive("#f4f4f5", "#27272a");
inline constexpr ThemeColour mutedForeground = adaptive("#71717b", "#9f9fa9");
// Translucent in the dark appearance, so it lightens whatever lies beneath.
inline constexpr ThemeColour border = {QuorlTheme::detail::hexColour("#e4e4e7"),
                                       detail::withOpacity(QuorlTheme::detail::hexColour("#ffffff"), 0.1)};
inline constexpr ThemeColour primary = adaptive("#18181b", "#e4e4e7");
inline constexpr ThemeColour onPrimary = adaptive("#fafafa", "#18181b");
inline constexpr ThemeColour link = adaptive("#005dd1", "#55c2ff");
inline constexpr ThemeColour destructive = adaptive("#e7000b", "#ff6467");
inline constexpr ThemeColour pm = adaptive("#7c3aed", "#a78bfa");
inline constexpr ThemeColour amberStage = adaptive("#b45309", "#f59e0b");

inline constexpr ThemeColour success = detail::fixed("#16a34a");
inline constexpr ThemeColour amber = detail::fixed("#f59e0b");
// The dark amber of words: on the dark grounds it held only 3 to 4:1, so
// dark takes a lighter form of its hue.
inline constexpr ThemeColour amberText = adaptive("#b45309", "#f58d3d");
inline constexpr ThemeColour amberLine = detail::fixed("#d97706");
inline constexpr ThemeColour blue = detail::fixed("#3b82f6");
inline constexpr ThemeColour blueStrong = detail::fixed("#2563eb");
inline constexpr ThemeColour red = detail::fixed("#dc2626");
inline constexpr ThemeColour violet = detail::fixed("#7c3aed");
inline constexpr ThemeColour pmSolid = detail::fixed("#7c3aed");
inline constexpr ThemeColour segmentCurrent = detail::fixed("#d4a73a");
inline constexpr ThemeColour header = detail::fixed("#f0e6d3");
inline constexpr ThemeColour headerText = detail::fixed("#000000", 0.85);
inline constexpr ThemeColour headerMuted = detail::fixed("#000000", 0.55);
inline constexpr ThemeColour headerActive = detail::fixed("#000000", 0.08);
inline constexpr ThemeColour windowTint = detail::fixed("#f0e6d3", 0.05);
inline constexpr ThemeColour patternTone = detail::fixed("#eab308");
inline constexpr ThemeColour principleTone = detail::fixed("#60a5fa");

// The success green as text: the fill green holds only 3.3:1 on white, so
// words take a deeper form of its hue, and a lighter one in dark. Not one
// of the palette's entries below.
inline constexpr ThemeColour successText = adaptive("#15803d", "#4ade80");
// The red of failures as text: the fill red holds 4.8:1 on white but only
// 4.1:1 on the dark page and less on a dark card, so dark takes a lighter
// form of its hue.
inline constexpr ThemeColour redText = adaptive("#dc2626", "#f87171");
// The strong blue as text: 3.4:1 on a dark card, so dark takes a lighter
// form of its hue.
inline constexpr ThemeColour blueText = adaptive("#2563eb", "#6a94f1");
// The muted grey as text on the muted fill: 4.4:1 there in light, so the
// words take a slightly deeper form of its grey; dark holds as it is.
inline constexpr ThemeColour mutedForegroundOnMuted = adaptive("#6f6f78", "#9f9fa9");

// The entries above, from background to principleTone, by their names, in
// their order.
std::span<const QuorlTheme::NamedColour> colours();

} // namespace LifecycleStyle

// A palette colour at an opacity, multiplied into its own (the dark border
// is already translucent).
QColor faded(const QColor &colour, double opacity);

} // namespace quorl
