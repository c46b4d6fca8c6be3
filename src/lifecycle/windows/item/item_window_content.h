#pragma once

#include "lifecycle/windows/lifecycle_detail_window.h"

class QSettings;

namespace quorl {

struct ConversationViewServices;

// The detail window's content for an item: its item window, closed by the
// detail window's own action.
LifecycleDetailWindow::Content itemWindowContent(const ConversationViewServices *conversations, QSettings *defaults);

} // namespace quorl
