#pragma once

#include "conversations/conversation_window_target.h"
#include "conversations/governance_window_target.h"
#include "lifecycle/models/lifecycle_detail_target.h"
#include "lifecycle/models/work_popout_target.h"

#include <QString>

#include <variant>

namespace quorl {

class ConversationRuntime;
class SceneRegistry;

// Which window shows what a conversation is about, and opening it: an epic
// or a story in the work window, an item in the detail window, a pattern or
// principle in the document window, anything else in the conversation's own
// window.
struct ConversationSubjectWindow {
    using Target = std::variant<WorkPopoutTarget, LifecycleDetailTarget, GovernanceWindowTarget,
                                ConversationWindowTarget>;

    static constexpr const char *patternsFolder = ".quorl/patterns";

    // The scene that shows a target.
    static QString sceneId(const Target &target);
    // Read from the runtime's record, in the workflow project when it has
    // one. A document counts only when it lies inside the project once its
    // links are followed: a stored path must not open any file on the disk.
    // Never fails; what cannot be shown is the conversation's own window,
    // with the view's preview flag.
    static Target target(const ConversationRuntime &runtime, bool preview);
    // Opens the target's window; a target whose scene the application does
    // not declare opens the conversation's own window (`fallback`) instead.
    static void open(const Target &target, const ConversationWindowTarget &fallback, SceneRegistry &scenes);
    // A conversation's own window, with no inspector tab chosen: what the
    // fork control opens for the new conversation.
    static void openConversation(SceneRegistry &scenes, const QUuid &conversation, bool preview);
};

} // namespace quorl
