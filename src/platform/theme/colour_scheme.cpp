#include "platform/theme/colour_scheme.h"

#include <QPalette>

namespace quorl {

ColourScheme schemeOf(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightness() < 128 ? ColourScheme::dark : ColourScheme::light;
}

} // namespace quorl
