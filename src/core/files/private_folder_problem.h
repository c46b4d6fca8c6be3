#pragma once

#include <filesystem>
#include <string>

namespace quorl {

// What the person is told when Quorl's state folder could not be made or
// kept to its owner. A file standing where the folder, or a folder above
// it, should be is named as the cause: the platform's own words for it,
// "File exists", read as if the folder were there and wrongly kept.
std::string privateFolderProblem(const std::filesystem::path &folder, const std::filesystem::filesystem_error &error);

} // namespace quorl
