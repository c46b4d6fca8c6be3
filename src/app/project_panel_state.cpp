#include "app/project_panel_state.h"

#include "app/attention_item.h"
#include "app/lifecycle_hooks.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "app/project_panel_row.h"

#include <algorithm>

namespace quorl {

ProjectPanelState ProjectPanelState::derive(const std::vector<AppModel *> &models,
                                            const std::map<std::string, int> &inputs)
{
    ProjectPanelState state;
    for (const AppModel *model : models) {
        if (!model->project())
            continue;
        Row row;
        row.path = model->project()->string();
        const RuntimeList conversations = model->workflowConversations();
        ProjectLabel identity = ProjectLabel::of(model->shared().recentProjects(), row.path);
        row.name = std::move(identity.name);
        row.colorHex = std::move(identity.colorHex);
        row.working = std::any_of(conversations.begin(), conversations.end(),
                                  [](const auto &runtime) { return atWork(*runtime); });
        // A gate or a surface command runs without any conversation at work.
        if (!row.working)
            if (const std::shared_ptr<EngineHooks> engine = model->engine())
                row.working = engine->runningGateTasks() > 0 || engine->runningSurfaceTasks() > 0;
        const auto counted = inputs.find(row.path);
        if (counted != inputs.end() && counted->second > 0) {
            row.waiting = true;
        } else {
            const std::vector<AttentionItem> items = AttentionItem::items(conversations);
            if (!items.empty()) {
                row.waiting = true;
                row.conversation = items.front().id;
            }
        }
        if (model->windowCount() > 0 || row.waiting || row.working)
            state.rows.push_back(std::move(row));
    }
    return state;
}

} // namespace quorl
