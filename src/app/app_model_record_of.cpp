#include "app/app_model.h"
#include "app/conversation_runtime.h"

namespace quorl {

std::shared_ptr<ProjectStore> AppModel::record(const ConversationRuntime &runtime) const
{
    if (!m_record || !belongsToProject(runtime.record()))
        return nullptr;
    return m_record;
}

} // namespace quorl
