#pragma once

#include <QString>

class QWidget;

namespace quorl::testing {

// The focus ring runs along the inner edge of the control Tab lands on: a
// text of the control's face whose glyphs reach into the ring's clearance at
// any of its edges is crossed by it: a label's, or the text a button draws
// itself. The first such text of the control, or
// empty when none is. A scrolling area is left out: its content passes
// under its edges as it scrolls, and texts inside controls of their own
// are theirs.
QString textUnderRing(QWidget &stop);

} // namespace quorl::testing
