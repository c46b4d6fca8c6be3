#include "app/agents/agent_follow_ups.h"

#include "app/model/app_model.h"
#include "app/conversations/context_refresh.h"
#include "app/conversations/conversation_runtime.h"
#include "app/detached_task.h"
#include "app/conversations/history_loading.h"

namespace quorl {

void reloadHistoryLater(AppModel &model, const ConversationRuntime &runtime, bool explicitReload)
{
    if (runtime.forking())
        return;
    if (auto shared = model.runtime(runtime.id()))
        startDetached(loadHistory(model, std::move(shared), explicitReload), model.sharedLog());
}

void refreshContextLater(AppModel &model, const ConversationRuntime &runtime)
{
    if (auto shared = model.runtime(runtime.id()))
        startDetached(refreshContext(model, std::move(shared)), model.sharedLog());
}

} // namespace quorl
