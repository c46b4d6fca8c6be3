#include "core/files/private_folder_problem.h"

#include <optional>

namespace quorl {

namespace {

namespace fs = std::filesystem;

// The nearest thing on the way up from the folder that is there, when it is
// no folder.
std::optional<fs::path> fileInPlaceOfFolder(const fs::path &folder)
{
    for (fs::path at = folder; !at.empty(); at = at.parent_path()) {
        std::error_code unreadable;
        const fs::file_status status = fs::status(at, unreadable);
        if (fs::exists(status))
            return fs::is_directory(status) ? std::nullopt : std::optional(at);
        if (at == at.parent_path())
            break;
    }
    return std::nullopt;
}

} // namespace

std::string privateFolderProblem(const fs::path &folder, const fs::filesystem_error &error)
{
    if (const std::optional<fs::path> file = fileInPlaceOfFolder(folder))
        return "Quorl could not make its folder " + folder.string() + ", because "
               + (*file == folder ? std::string("a file stands in its place")
                                  : "the file " + file->string() + " stands where a folder should be")
               + ": quit Quorl, move that file aside and start Quorl again.";
    return "Quorl could not keep its folder " + folder.string() + " to you alone: " + error.code().message() + ".";
}

} // namespace quorl
