#include "app/project_panel_row.h"

#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/attention_item.h"
#include "app/model/app_shared.h"

#include <algorithm>

namespace quorl {

std::string folderName(const std::string &path)
{
    std::string_view text(path);
    while (text.size() > 1 && text.back() == '/')
        text.remove_suffix(1);
    const auto slash = text.rfind('/');
    if (slash == std::string_view::npos || text.size() == 1)
        return std::string(text);
    return std::string(text.substr(slash + 1));
}

ProjectLabel ProjectLabel::of(const std::vector<RecentProject> &recent, const std::string &path)
{
    const auto entry = std::find_if(recent.begin(), recent.end(),
                                    [&](const RecentProject &candidate) { return candidate.path == path; });
    if (entry == recent.end())
        return {folderName(path), std::nullopt};
    return {entry->name, entry->colorHex};
}

bool atWork(const ConversationRuntime &runtime)
{
    return runtime.busy() || runtime.forking();
}

std::string ProjectPanelRow::summary() const
{
    std::vector<std::string> parts;
    if (needsYou == 1)
        parts.push_back("1 needs you");
    else if (needsYou > 1)
        parts.push_back(std::to_string(needsYou) + " need you");
    if (working > 0)
        parts.push_back(std::to_string(working) + " working");
    if (parts.empty())
        return "idle";
    std::string text = parts.front();
    for (std::size_t index = 1; index < parts.size(); ++index)
        text += " \u00b7 " + parts[index];
    return text;
}

std::vector<ProjectPanelRow> ProjectPanelRow::rows(const std::vector<AppModel *> &models)
{
    std::vector<ProjectPanelRow> result;
    for (const AppModel *model : models) {
        if (!model->project())
            continue;
        const RuntimeList conversations = model->workflowConversations();
        ProjectPanelRow row;
        row.needsYou = int(AttentionItem::items(conversations).size());
        row.working = int(std::count_if(conversations.begin(), conversations.end(),
                                        [](const auto &runtime) { return atWork(*runtime); }));
        if (model->windowCount() <= 0 && row.working == 0 && row.needsYou == 0)
            continue;
        row.path = model->project()->string();
        ProjectLabel identity = ProjectLabel::of(model->shared().recentProjects(), row.path);
        row.name = std::move(identity.name);
        row.colorHex = std::move(identity.colorHex);
        result.push_back(std::move(row));
    }
    return result;
}

} // namespace quorl
