#pragma once

#include "lifecycle/windows/lifecycle_detail_window.h"

namespace quorl {

// The surface's popout as the content of its own detail window: windowed,
// with the project's trail in its head, closing the window when it ends.
LifecycleDetailWindow::Content surfaceDetailContent();

} // namespace quorl
