#pragma once

#include <QString>

namespace quorl {

// A tooltip that shows `text` as it is written. Qt takes a tooltip that
// looks like markup for rich text, which would draw an agent's "<b>" bold
// and read the file an "<img src>" names, on the main thread, as the pointer
// rests; a text that does not look so is handed back unchanged.
QString plainToolTip(const QString &text);

} // namespace quorl
