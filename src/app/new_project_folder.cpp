#include "app/new_project_folder.h"

#include <algorithm>

namespace quorl {

namespace fs = std::filesystem;

NewProjectFolder NewProjectFolder::read(const fs::path &folder)
{
    NewProjectFolder result;
    result.url = folder.lexically_normal();
    if (result.url.has_parent_path() && result.url.filename().empty())
        result.url = result.url.parent_path();
    for (const fs::directory_entry &entry : fs::directory_iterator(result.url)) {
        std::string name = entry.path().filename().string();
        if (name != ".DS_Store")
            result.contents.push_back(std::move(name));
    }
    std::sort(result.contents.begin(), result.contents.end());
    return result;
}

bool NewProjectFolder::isRepository() const
{
    return std::find(contents.begin(), contents.end(), ".git") != contents.end();
}

std::optional<NewProjectFolder::Warning> NewProjectFolder::warning() const
{
    if (contents.empty())
        return std::nullopt;
    const std::string count = contents.size() == 1 ? "1 item" : std::to_string(contents.size()) + " items";
    const std::string title = "\u201C" + url.filename().string() + "\u201D is not empty";
    if (isRepository())
        return Warning{title, "It holds " + count + " and is already a git repository."};
    return Warning{title, "It holds " + count + ". The git repository and Quorl's files go in beside them."};
}

} // namespace quorl
