#pragma once

#include "platform/theme/colour_scheme.h"

#include <QColor>
#include <QFont>

#include <span>

class QPalette;

namespace quorl {

// One appearance-dependent colour: a light and a dark sRGB value, resolved
// only when it is drawn.
struct ThemeColour {
    QRgb light;
    QRgb dark;

    QColor in(ColourScheme scheme) const { return QColor::fromRgba(scheme == ColourScheme::dark ? dark : light); }
    QColor in(const QPalette &palette) const { return in(schemeOf(palette)); }

    // A colour of its own, such as a project's, the same in both appearances.
    static ThemeColour fixed(const QColor &colour) { return {colour.rgba(), colour.rgba()}; }
};

namespace QuorlTheme {

namespace detail {
constexpr int hexDigit(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c - 'A' + 10;
}
constexpr QRgb hexColour(const char (&text)[8])
{
    QRgb value = 0;
    for (int index = 1; index < 7; ++index)
        value = value << 4 | QRgb(hexDigit(text[index]));
    return 0xff000000u | value;
}
} // namespace detail

// The colour from its light and dark "#rrggbb" texts; alpha is always 1.
constexpr ThemeColour adaptive(const char (&light)[8], const char (&dark)[8])
{
    return {detail::hexColour(light), detail::hexColour(dark)};
}

inline constexpr ThemeColour canvas = adaptive("#faf9f6", "#18181b");
inline constexpr ThemeColour card = adaptive("#ffffff", "#27272a");
inline constexpr ThemeColour ink = adaptive("#18181b", "#fafafa");
// The grey of secondary words. Its light form is a little deeper than the
// palette's grey, which held only 3.9 to 4.4:1 on the code and header
// grounds it is drawn on too.
inline constexpr ThemeColour muted = adaptive("#67676f", "#a1a1aa");
inline constexpr ThemeColour border = adaptive("#e4e4e7", "#3f3f46");
inline constexpr ThemeColour user = adaptive("#27272a", "#e4e4e7");
inline constexpr ThemeColour onUser = adaptive("#fafafa", "#27272a");
inline constexpr ThemeColour code = adaptive("#f4f4f5", "#202023");
inline constexpr ThemeColour header = adaptive("#f0e6d3", "#343028");
inline constexpr ThemeColour inputWorking = adaptive("#d8e4f6", "#223658");
inline constexpr ThemeColour inputScript = adaptive("#e4f2f7", "#344c5a");
inline constexpr ThemeColour inputAttention = adaptive("#fbe7cc", "#594322");
inline constexpr ThemeColour inputReview = adaptive("#ebe5f7", "#403855");
inline constexpr ThemeColour inputError = adaptive("#fbddd8", "#592824");
inline constexpr ThemeColour questionLine = adaptive("#d97706", "#f59e0b");
inline constexpr ThemeColour questionText = adaptive("#b45309", "#fbbf24");

struct NamedColour {
    const char *name;
    ThemeColour colour;
};
// The sixteen colours by their members' names, in the order above.
std::span<const NamedColour> colours();

// A font of `size` points in the proportional face, or the monospaced one,
// with `weight` applied; falls back to the system fonts when a face is
// missing. The face files are registered on the first call.
QFont font(double size, QFont::Weight weight = QFont::Normal, bool mono = false);

} // namespace QuorlTheme

} // namespace quorl
