#include "app/conversations/conversation_runtime.h"
#include "app/lifecycle_hooks.h"
#include "app/model/app_model.h"
#include "core/json/state_json.h"
#include "core/quorl_error.h"

namespace quorl {

std::shared_ptr<ProjectStore> AppModel::record(const ConversationRuntime &runtime) const
{
    if (!m_record || !belongsToProject(runtime.record()))
        return nullptr;
    return m_record;
}

std::shared_ptr<LifecycleActing> AppModel::actions()
{
    if (pageActions)
        return pageActions;
    if (m_engine)
        if (auto engine = m_engine->pageActions())
            return engine;
    throw QuorlError(m_recordIssue.value_or("No project record is open."));
}

std::shared_ptr<ConversationRuntime> AppModel::conversation(const QUuid &about, ConversationRole role) const
{
    std::shared_ptr<ConversationRuntime> firstAbout;
    for (const std::shared_ptr<ConversationRuntime> &runtime : conversations()) {
        const Conversation &record = runtime->record();
        if (!record.subject || parseUUID(record.subject->id) != about)
            continue;
        if (record.role == role)
            return runtime;
        if (!firstAbout)
            firstAbout = runtime;
    }
    return firstAbout;
}

} // namespace quorl
