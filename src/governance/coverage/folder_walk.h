#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace quorl {

struct FolderWalkResult {
    // Relative to the folder, "/" between components, in no fixed order.
    std::vector<std::string> files;
    // More regular files than the limit were found; `files` is cut short.
    bool overLimit = false;
};

// The regular files below `folder`, links neither listed nor followed, the
// folders named in `skips` never entered and folders that may not be read,
// that lie past the path limit, or that are gone or no folders by the time
// they are read, passed over.
// Reading a folder is mostly waiting on the file system, so a few threads
// read folders at once. Throws std::system_error when the folder or one
// below it cannot be read for another reason.
FolderWalkResult walkFolder(const std::filesystem::path &folder, std::span<const char *const> skips,
                            std::size_t limit);

} // namespace quorl
