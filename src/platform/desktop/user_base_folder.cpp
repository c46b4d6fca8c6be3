#include "platform/desktop/user_base_folder.h"

namespace quorl {

std::filesystem::path userBaseFolder(const std::map<std::string, std::string> &environment,
                                     const std::string &variable, const std::filesystem::path &fallback)
{
    const auto found = environment.find(variable);
    if (found == environment.end() || !std::filesystem::path(found->second).is_absolute())
        return fallback;
    return found->second;
}

} // namespace quorl
