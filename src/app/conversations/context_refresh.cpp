#include "app/conversations/context_refresh.h"

#include "app/agents/claude_bridge_requests.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "core/quorl_error.h"
#include "core/rpc/rpc_connection.h"

#include <QPointer>

namespace quorl {

QCoro::Task<void> refreshContext(AppModel &model, std::shared_ptr<ConversationRuntime> runtime)
{
    const Conversation &record = runtime->record();
    if (record.provider != Provider::claude || runtime->loadingContext() || !record.sessionID)
        co_return;
    const std::string session = *record.sessionID;
    runtime->setLoadingContext(true);
    runtime->setContextError(std::nullopt);
    QPointer<AppModel> self(&model);
    try {
        const JSONValue reply = co_await sendRequest(
            model.claude(),
            ClaudeBridgeRequests::sessionContext(runtime->id(), session, record.project, runtime->model()));
        if (!self) {
            runtime->setLoadingContext(false);
            co_return;
        }
        if (auto snapshot = ContextSnapshot::fromReply(reply, self->services().clock.now()); !snapshot) {
            runtime->setContextError(std::string(ContextSnapshot::unusableReply));
        } else if (runtime->record().sessionID == session) {
            runtime->setContextSnapshot(std::move(snapshot));
            self->considerCompaction(*runtime, self->services().clock.now());
        }
    } catch (...) {
        runtime->setContextError(errorDescription(std::current_exception()));
    }
    runtime->setLoadingContext(false);
}

void applyCodexTokenUsage(ConversationRuntime &runtime, const JSONValue &params, Date now)
{
    auto report = CodexUsageReport::accepted(params, runtime.turnID(), runtime.latestCodexTurnID, now);
    if (!report)
        return;
    runtime.latestCodexTurnID = std::move(report->turnID);
    runtime.setCodexUsage(std::move(report->usage));
}

} // namespace quorl
