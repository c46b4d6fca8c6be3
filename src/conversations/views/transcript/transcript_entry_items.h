#pragma once

#include "widgets/style/assistive_roles.h"

namespace quorl {

class TranscriptTextView;

// The transcript's entries as assistive technology reads them: the items of
// a list, in the text's order, each named with its text, kept by the
// entry's id and read only when asked for.
PaintedItems transcriptEntryItems(const TranscriptTextView &view);

} // namespace quorl
