#pragma once

class QString;
class QWidget;

namespace quorl {

// Names and describes a control for assistive technology. Qt tells a
// screen reader of a new name or description at every set, changed or not,
// and a view that sets them each time it draws (a row as its agent's turn
// streams) floods the reader with hundreds a turn; these tell only of a
// change. Every view names its controls through them: the build refuses
// Qt's own setters outside the kit.
void setAssistiveName(QWidget &control, const QString &name);
void setAssistiveDescription(QWidget &control, const QString &description);

} // namespace quorl
