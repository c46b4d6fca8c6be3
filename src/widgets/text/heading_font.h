#pragma once

#include "platform/theme/quorl_theme.h"

#include <QFont>

namespace quorl {

// The face of the kit's small headings: the application font, tracked and
// drawn in capitals, so the text given stays as it is.
inline QFont capitalsFont(double size, QFont::Weight weight, double tracking)
{
    QFont font = QuorlTheme::font(size, weight);
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    font.setCapitalization(QFont::AllUppercase);
    return font;
}

} // namespace quorl
