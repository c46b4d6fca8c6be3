#include "conversations/views/conversation_history_load.h"

#include "app/conversations/conversation_refresh.h"
#include "app/conversations/conversation_runtime.h"

namespace quorl {

QCoro::Task<void> loadMissingHistory(AppModel &model, std::shared_ptr<ConversationRuntime> runtime)
{
    if (!runtime->entries().empty() || !runtime->record().sessionID || runtime->loadingHistory())
        co_return;
    auto refreshing = refreshConversation(model, std::move(runtime), false);
    co_await refreshing;
}

} // namespace quorl
