#pragma once

#include "platform/theme/quorl_theme.h"

#include <QFont>

namespace quorl {

// The text of the project window's status bar, which every item on it
// shares.
inline QFont statusBarFont()
{
    return QuorlTheme::font(14.4);
}

} // namespace quorl
