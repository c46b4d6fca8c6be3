#pragma once

#include "record/setup/setup_part.h"
#include "record/vocabulary/vocabulary_proof.h"
#include "record/vocabulary/vocabulary_requests.h"

namespace quorl {

// The words and symbol names (keys of the symbol table) by which every
// page marks an input kind, a set-up part and a surface kind.
const char *inputKindWord(InputKind kind);
const char *inputKindSymbol(InputKind kind);
const char *setupPartSymbol(SetupPart part);
const char *surfaceSymbol(SurfaceKind kind);

} // namespace quorl
