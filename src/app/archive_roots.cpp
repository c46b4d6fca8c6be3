#include "app/archive_roots.h"

#include "app/model/app_model.h"
#include "app/agents/claude_defaults.h"

namespace quorl {

std::vector<std::filesystem::path> archiveRoots(const std::filesystem::path &stateDirectory,
                                                const std::map<std::string, std::string> &environment,
                                                const std::filesystem::path &home)
{
    std::vector<std::filesystem::path> roots;
    for (const std::filesystem::path &folder : {stateDirectory, ClaudeDefaults::folder(environment, home)})
        if (folder.is_absolute())
            roots.push_back(folder.lexically_normal());
    return roots;
}

std::vector<std::filesystem::path> archiveRoots(const AppModel &model)
{
    return archiveRoots(model.stateDirectory(), model.services().environment, model.services().home);
}

} // namespace quorl
