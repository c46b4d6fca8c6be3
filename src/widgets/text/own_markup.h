#pragma once

class QLabel;

namespace quorl {

// Has `label` draw its text as rich text: markup Quorl wrote itself, in
// which any record text is escaped (`QString::toHtmlEscaped`) by the code
// that put it there. The one way a label draws markup; every other label,
// and every tooltip, draws its text as written (`PlainLabels`).
void drawAsOwnMarkup(QLabel &label);

} // namespace quorl
