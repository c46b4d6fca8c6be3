#include "conversations/folder_containment.h"

#include <string>
#include <system_error>

namespace quorl {

std::filesystem::path resolvedPath(const std::filesystem::path &path)
{
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(path.lexically_normal(), error);
    return error ? std::filesystem::path() : resolved;
}

bool liesBelow(const std::filesystem::path &item, const std::filesystem::path &folder)
{
    if (item.empty() || folder.empty())
        return false;
    std::string prefix = folder.string();
    if (!prefix.ends_with('/'))
        prefix += '/';
    return item.string().starts_with(prefix);
}

} // namespace quorl
