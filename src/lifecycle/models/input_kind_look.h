#pragma once

#include "platform/theme/quorl_theme.h"
#include "record/setup/setup_part.h"
#include "record/vocabulary/vocabulary_requests.h"

#include <QString>

namespace quorl {

// How every lifecycle view marks an input kind and a set-up part: the
// symbol name (a key of the symbol table), the chip's short title and the
// kind's accent colour.
QString symbol(InputKind kind);
QString chipTitle(InputKind kind);
ThemeColour tint(InputKind kind);
QString symbol(SetupPart part);

} // namespace quorl
