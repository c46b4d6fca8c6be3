#include "app/model/app_model.h"
#include "app/conversations/conversation_runtime.h"
#include "app/lifecycle_hooks.h"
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

} // namespace quorl
