#include "migration/quorl2_migration.h"

#include <algorithm>
#include <system_error>

#include <climits>

namespace quorl::Quorl2Migration {

namespace fs = std::filesystem;

bool fitsAFileName(const fs::path &path)
{
    return path.filename().native().size() <= NAME_MAX;
}

std::string relative(const fs::path &file, const fs::path &project)
{
    std::string root = project.lexically_normal().string();
    while (root.size() > 1 && root.ends_with('/'))
        root.pop_back();
    root += '/';
    const std::string path = file.lexically_normal().string();
    return path.starts_with(root) ? path.substr(root.size()) : path;
}

std::vector<std::string> leftovers(const fs::path &folder, const fs::path &project)
{
    std::vector<std::string> left;
    std::error_code error;
    fs::recursive_directory_iterator entries(folder, error);
    if (error)
        return {};
    for (auto entry = fs::begin(entries); entry != fs::end(entries); entry.increment(error)) {
        if (error)
            break;
        std::error_code typeError;
        const bool regular = fs::symlink_status(entry->path(), typeError).type() == fs::file_type::regular;
        if (!typeError && regular && entry->path().filename() != ".DS_Store")
            left.push_back(Quorl2Migration::relative(entry->path(), project));
    }
    std::sort(left.begin(), left.end());
    return left;
}

void removeIfEmpty(const fs::path &folder)
{
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error)
        return;
    for (auto entry = fs::begin(entries); entry != fs::end(entries); entry.increment(error)) {
        if (error || entry->path().filename() != ".DS_Store")
            return;
    }
    if (error)
        return;
    fs::remove_all(folder, error);
}

} // namespace quorl::Quorl2Migration
