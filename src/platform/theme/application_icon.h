#pragma once

#include <QIcon>

namespace quorl {

// Quorl's own icon, at every size it was drawn for, for the windows.
QIcon applicationIcon();

} // namespace quorl
