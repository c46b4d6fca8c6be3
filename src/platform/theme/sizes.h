#pragma once

namespace quorl {

// A length of N points in the design is N device-independent pixels, so
// geometry needs no conversion. A font size does: its N points mean N pixels
// of em, and a QFont pixel size is whole, so the point size is set from the
// screen's logical resolution instead, which keeps sizes such as 15.6.
double fontPointSize(double pixels);

} // namespace quorl
