#pragma once

#include <QString>

namespace quorl {

// The part of a text that a row, cell or header measures and draws: past
// `lines` lines' worth of characters (10,000 a line, more than any
// screen's line shows, even at a label's least scale), its start and an
// ellipsis, never half of a character. A title of a megabyte, measured
// whole, held the window at every paint of every list that showed it;
// whatever shows a text Quorl did not bound itself cuts it here first.
QString measuredPart(const QString &text, int lines = 1);

} // namespace quorl
