#pragma once

#include "record/setup/setup_part.h"
#include "record/vocabulary/vocabulary_requests.h"

#include <QString>

namespace quorl {

// The accent an input kind is marked with, which the views turn into a
// colour of the theme: a read model names it and holds no colour.
enum class InputKindTone { amber, violet, blue, success, muted, projectManager };

// How every lifecycle view marks an input kind and a set-up part: the
// symbol name (a key of the symbol table), the chip's short title and the
// kind's accent.
QString symbol(InputKind kind);
QString chipTitle(InputKind kind);
InputKindTone tone(InputKind kind);
QString symbol(SetupPart part);

} // namespace quorl
