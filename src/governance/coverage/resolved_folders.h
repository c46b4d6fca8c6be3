#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>

namespace quorl {

// Where the folders of a project's listed paths really are, each found once
// for all the files inside it: a folder that is no link lies inside the real
// place of its parent, so only links are resolved through the file system.
// One scan's worth, on the thread that measures it.
class ResolvedFolders {
public:
    // `root` is resolved already.
    explicit ResolvedFolders(const std::filesystem::path &root);

    // The real path of the folder at `relative` ("" is the root), without a
    // trailing separator; none when it is missing or no folder.
    const std::optional<std::string> &real(const std::string &relative);

private:
    std::unordered_map<std::string, std::optional<std::string>> m_known;
    std::filesystem::path m_root;
};

} // namespace quorl
