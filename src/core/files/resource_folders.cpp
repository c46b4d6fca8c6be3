#include "core/files/resource_folders.h"

namespace quorl {

std::filesystem::path ResourceFolders::installed(const std::filesystem::path &binaryFolder)
{
    return (binaryFolder / QUORL_INSTALLED_RESOURCES).lexically_normal();
}

std::filesystem::path ResourceFolders::installedPrograms(const std::filesystem::path &binaryFolder)
{
    return (binaryFolder / QUORL_INSTALLED_PROGRAMS).lexically_normal();
}

std::optional<std::filesystem::path> ResourceFolders::checkout()
{
#ifdef QUORL_SOURCE_RESOURCES
    return std::filesystem::path(QUORL_SOURCE_RESOURCES);
#else
    return std::nullopt;
#endif
}

} // namespace quorl
