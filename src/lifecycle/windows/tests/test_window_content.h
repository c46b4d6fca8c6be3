#pragma once

#include "lifecycle/windows/lifecycle_detail_window.h"

namespace quorl {

class DocumentOpener;

// The test's own window: its pop-out, windowed, under the project's trail;
// its runs' logs open through `documents`.
LifecycleDetailWindow::Content testWindowContent(DocumentOpener &documents);

} // namespace quorl
