#include "app/conversations/conversation_commands.h"

#include "app/agents/agent_client.h"
#include "app/model/app_model.h"
#include "app/model/app_services.h"
#include "app/conversations/conversation_runtime.h"
#include "app/detached_task.h"
#include "app/agents/message_dispatch.h"
#include "conversations/lifecycle/conversation_lifecycle_model.h"

namespace quorl {

bool ConversationCommands::writingVerdict() const
{
    return lifecycle && lifecycle->writing();
}

bool ConversationCommands::canSend() const
{
    if (!model || !runtime)
        return false;
    if (runtime->forking() || runtime->needsRecordSave())
        return false;
    for (const Approval &approval : runtime->approvals())
        if (!approval.questions.empty())
            return false;
    if (writingVerdict())
        return composer && actions && lifecycle->canSendNote(*composer);
    if (preview)
        return false;
    return runtime->canSubmitDraft();
}

bool ConversationCommands::canStop() const
{
    return model && runtime && !preview && runtime->busy();
}

bool ConversationCommands::canReload() const
{
    return model && runtime && !preview && !runtime->busy() && !runtime->forking() && !runtime->loadingHistory();
}

void ConversationCommands::send() const
{
    if (!canSend())
        return;
    if (writingVerdict()) {
        lifecycle->sendNote(composer, *actions);
        return;
    }
    sendDraft(*model, *runtime);
}

void ConversationCommands::stop() const
{
    if (canStop())
        model->cancel(runtime);
}

void ConversationCommands::reload() const
{
    if (!canReload())
        return;
    auto task = [](QPointer<AppModel> model, std::weak_ptr<ConversationRuntime> weak) -> QCoro::Task<void> {
        if (const auto runtime = weak.lock(); model && runtime)
            co_await model->services().agentClient.refresh(*model, *runtime, true);
    };
    startDetached(task(model, runtime), model->sharedLog());
}

} // namespace quorl
