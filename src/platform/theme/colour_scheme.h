#pragma once

class QPalette;

namespace quorl {

enum class ColourScheme { light, dark };

// The scheme a palette is drawn in: dark when its window colour is dark.
// Theme colours resolve against the palette they are painted with, so a
// widget holds no resolved colour and follows every palette change.
ColourScheme schemeOf(const QPalette &palette);

} // namespace quorl
