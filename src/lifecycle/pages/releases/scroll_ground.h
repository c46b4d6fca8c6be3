#pragma once

class QScrollArea;

namespace quorl {

// Lets the panel's own ground show through a scroll area, which would
// otherwise fill itself and its content with the window colour.
void clearScrollGround(QScrollArea &scroll);

} // namespace quorl
