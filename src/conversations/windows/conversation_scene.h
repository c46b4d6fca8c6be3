#pragma once

#include "conversations/windows/conversation_window.h"

namespace quorl {

class AppModel;
class SceneRegistry;

// The "conversation" window group: one window per conversation and sample
// flag, showing the conversation found by id among every conversation of
// the application for its project's session, which it opens when the
// project is not open (the window follows the session: its placeholder
// stands in while the project opens or cannot), else a placeholder saying
// the conversation is gone. A sample stays a sample in its
// window. Openings go to the system log under "windows" unless `log` says
// otherwise.
void declareConversationScene(SceneRegistry &scenes, AppModel &root, ConversationWindow::ViewFactory makeView,
                              ConversationWindow::SystemLog log = {});

} // namespace quorl
