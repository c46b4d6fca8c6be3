#pragma once

#include "platform/theme/quorl_theme.h"

#include <QColor>

namespace quorl {

// The contrast of two colours as the readability rules measure it: the
// lighter colour's relative luminance plus 0.05 over the darker's, from 1
// to 21. A translucent foreground counts as laid over the background.
double contrastRatio(const QColor &foreground, const QColor &background);

// The colour itself when it holds `ratio` against the background, else the
// nearest form of its hue that does: darker on a light background, lighter
// on a dark one.
QColor withContrast(const QColor &colour, const QColor &background, double ratio);

// The fill that words of the colour `words` are drawn on: the fill itself
// where they hold `ratio` on it, else the nearest form of its hue that
// does, darker under light words and lighter under dark ones.
QColor fillUnder(const QColor &fill, const QColor &words, double ratio);

// The colour at `opacity` (multiplied into its own), or at the least higher
// opacity that holds `ratio` laid over the background; at its own opacity
// when none does.
QColor fadedHolding(const QColor &colour, double opacity, const QColor &background, double ratio);

// A translucent colour laid over an opaque ground: the colour seen.
QColor laidOver(const QColor &top, const QColor &ground);

// A text colour drawn on a field of `fill` at `opacity` over `ground`, in
// each appearance: the colour itself where it holds `ratio` on the field,
// else the nearest form of its hue that does.
ThemeColour readableOnField(ThemeColour text, ThemeColour fill, double opacity, ThemeColour ground, double ratio);

} // namespace quorl
