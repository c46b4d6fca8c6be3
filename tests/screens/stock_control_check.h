#pragma once

#include <QString>

class QWidget;

namespace quorl::testing {

// Every button and choice of Quorl's windows is drawn in the kit's looks:
// a push button with one of its button looks, a combo box or a menu
// button of choices on its field face. The first shown control left in the
// desktop's stock style, named, or empty when none is. A button that draws
// its own face keeps it.
QString stockControl(QWidget &scene);

// The areas, and the scenes of others, whose every control is drawn so
// already: an area joins once its last stock control is gone.
bool heldToTheKit(const QString &area, const QString &scene);

} // namespace quorl::testing
