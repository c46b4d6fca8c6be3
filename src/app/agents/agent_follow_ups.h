#pragma once

namespace quorl {

class AppModel;
class ConversationRuntime;

// The reads a back-end's message sets off, run after the handler returned;
// their own failures land where they report them and are otherwise
// dropped. Nothing starts while the conversation rewrites its own history.
void reloadHistoryLater(AppModel &model, const ConversationRuntime &runtime, bool explicitReload);
void refreshContextLater(AppModel &model, const ConversationRuntime &runtime);

} // namespace quorl
