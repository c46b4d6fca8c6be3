#include "app/editor_program.h"

#include "app/agents/agent_connections.h"
#include "platform/browsers/application_catalog.h"

namespace quorl {

std::optional<std::string> editorProgram(const std::map<std::string, std::string> &environment,
                                         const ApplicationCatalog *applications)
{
    if (auto found = findExecutable(environment, "code", {}))
        return found;
    if (!applications)
        return std::nullopt;
    const auto entry = applications->locate("code", std::nullopt);
    if (!entry)
        return std::nullopt;
    const auto described = applications->describe(*entry);
    if (!described || described->executable.empty())
        return std::nullopt;
    return described->executable.string();
}

} // namespace quorl
