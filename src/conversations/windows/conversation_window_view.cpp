#include "conversations/windows/conversation_window_view.h"

#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "conversations/views/conversation_view.h"
#include "conversations/views/transcript/after_change.h"
#include "window_kit/window_trail.h"

namespace quorl {

ConversationWindow::ViewFactory conversationWindowView(const ConversationViewServices &services)
{
    return [&services](AppModel &model, const std::shared_ptr<ConversationRuntime> &runtime, bool preview,
                       std::optional<ConversationInspectorTab> inspector, TranscriptViewport &viewport,
                       QWidget *parent) -> QWidget * {
        ConversationViewOptions options;
        options.preview = preview;
        options.detached = true;
        options.windowViewport = &viewport;
        options.ownWindow = true;
        options.inspector = inspector;
        if (!preview) {
            auto *trail =
                new WindowTrail(model, WindowPlace(WorkspaceSection::conversations, runtime->record().title),
                                std::nullopt, parent);
            std::weak_ptr<ConversationRuntime> weak = runtime;
            refreshAfterChanges(*runtime, *trail, [trail, weak] {
                if (const auto shown = weak.lock())
                    trail->setPlace(WindowPlace(WorkspaceSection::conversations, shown->record().title));
            });
            options.trail = trail;
            options.palette = model.projectPalette(runtime->record().project);
        }
        return new ConversationView(model, runtime, services, std::move(options), parent);
    };
}

} // namespace quorl
