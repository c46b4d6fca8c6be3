#include "governance/coverage/resolved_folders.h"

#include <system_error>

#include <sys/stat.h>

namespace quorl {
namespace fs = std::filesystem;

ResolvedFolders::ResolvedFolders(const fs::path &root) : m_root(root)
{
    std::string text = root.string();
    while (text.size() > 1 && text.ends_with('/'))
        text.pop_back();
    m_known.emplace(std::string(), std::move(text));
}

const std::optional<std::string> &ResolvedFolders::real(const std::string &relative)
{
    if (const auto known = m_known.find(relative); known != m_known.end())
        return known->second;
    std::optional<std::string> resolved;
    const fs::path folder = m_root / relative;
    struct stat own {};
    const bool found = ::lstat(folder.c_str(), &own) == 0;
    if (found && S_ISDIR(own.st_mode)) {
        const std::size_t slash = relative.rfind('/');
        const std::string parentPath = slash == std::string::npos ? std::string() : relative.substr(0, slash);
        if (const std::optional<std::string> &parent = real(parentPath))
            resolved = *parent + "/" + relative.substr(slash == std::string::npos ? 0 : slash + 1);
    } else if (found && S_ISLNK(own.st_mode)) {
        std::error_code error;
        fs::path target = fs::canonical(folder, error);
        if (!error)
            resolved = target.string();
    }
    return m_known.insert_or_assign(relative, std::move(resolved)).first->second;
}

} // namespace quorl
