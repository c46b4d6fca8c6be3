#pragma once

#include "lifecycle/models/input_kind_look.h"
#include "platform/theme/quorl_theme.h"

namespace quorl {

// The theme's colour of an input kind's accent, light and dark.
ThemeColour tint(InputKindTone tone);

} // namespace quorl
