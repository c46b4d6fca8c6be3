#include "app/project_window_target.h"

#include "app/model/app_model.h"
#include "core/json/json_value.h"

#include <vector>

namespace quorl {

JSONValue ProjectWindowTarget::encoded() const
{
    return JSONValue::makeObject({{"path", JSONValue(path)}});
}

std::optional<ProjectWindowTarget> ProjectWindowTarget::decoded(const JSONValue &value)
{
    auto path = value["path"].string();
    if (!path)
        return std::nullopt;
    return ProjectWindowTarget{std::move(*path)};
}

QString windowIdentity(const ProjectWindowTarget &target)
{
    return QString::fromStdString(target.path);
}

std::string standardProjectPath(const std::filesystem::path &folder)
{
    std::string text = std::filesystem::absolute(folder).lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

std::optional<ClosePrompt> closePrompt(const ProjectCloseDecision &decision, const std::string &project)
{
    if (decision.kind == ProjectCloseDecision::Kind::closeNow)
        return std::nullopt;
    std::vector<std::string> parts;
    const int working = decision.workingConversations;
    if (working == 1)
        parts.push_back("1 conversation is working");
    else if (working > 1)
        parts.push_back(std::to_string(working) + " conversations are working");
    const int running = decision.runningTasks;
    if (running == 1)
        parts.push_back("1 gate or surface is running");
    else if (running > 1)
        parts.push_back(std::to_string(running) + " gates or surfaces are running");
    std::string detail;
    for (const std::string &part : parts)
        detail += (detail.empty() ? "" : " and ") + part;
    detail += ". Keep the window open to let it finish, or stop the agents and close the project.";
    return ClosePrompt{"An agent is still running on " + project + ".", std::move(detail)};
}

} // namespace quorl
