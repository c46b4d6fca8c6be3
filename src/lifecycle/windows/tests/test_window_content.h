#pragma once

#include "lifecycle/windows/lifecycle_detail_window.h"

namespace quorl {

// The test's own window: its pop-out, windowed, under the project's trail.
LifecycleDetailWindow::Content testWindowContent();

} // namespace quorl
