#include "lifecycle/windows/story/stories_peek_cards.h"

#include "conversations/views/conversation_view_services.h"
#include "lifecycle/windows/decision/input_popout.h"
#include "lifecycle/windows/story/story_popout.h"

namespace quorl {

StoryCardMaker storyPeekCards(const ConversationViewServices *services, QSettings *defaults)
{
    return [services, defaults](AppModel &session, StoryPeekRequest request) -> QWidget * {
        StoryPopout::Hooks hooks;
        hooks.popOut = std::move(request.popOut);
        hooks.openEpic = std::move(request.openEpic);
        hooks.close = std::move(request.close);
        hooks.conversations = services;
        hooks.defaults = defaults;
        return new StoryPopout(session, std::move(request.store), std::move(request.snapshot),
                               std::move(request.story), false, std::move(hooks));
    };
}

InputCardMaker inputPeekCards(const ConversationViewServices *services)
{
    if (!services)
        return {};
    return [services](AppModel &session, std::shared_ptr<ProjectStore> store, const QUuid &input,
                      std::function<void()> close) -> QWidget * {
        return new InputPopout(session, std::move(store), input, false, std::move(close),
                               DecisionServices{services->clock, services->shows, services->browsers,
                                                services->scenes, {}});
    };
}

} // namespace quorl
