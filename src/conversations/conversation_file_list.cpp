#include "conversations/conversation_file_list.h"

#include <algorithm>
#include <filesystem>

namespace quorl::ConversationFileList {

std::vector<std::string> paths(const std::vector<std::string> &touched, const std::string &project)
{
    std::vector<std::string> listed;
    listed.reserve(touched.size());
    for (const std::string &path : touched)
        listed.push_back(ConversationGit::relativePath(path, project));
    std::sort(listed.begin(), listed.end());
    listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
    return listed;
}

std::string codeLabel(const std::string &code)
{
    if (code == "??")
        return "Untracked";
    if (code.find('U') != std::string::npos || code == "AA" || code == "DD")
        return "Conflict";
    if (code.find('D') != std::string::npos)
        return "Deleted";
    if (code.find('R') != std::string::npos)
        return "Renamed";
    if (code.starts_with(' '))
        return "Working changes";
    if (code.ends_with(' '))
        return "Staged";
    return "Staged + working";
}

std::string statusLabel(const std::string &listed, const std::optional<ConversationGitSnapshot> &snapshot,
                        const std::string &project)
{
    if (!snapshot)
        return "Unknown";
    // Sample data carries no top level; its keys are the listed paths. A
    // path inside the project is found through the project's place below
    // the top, which holds however the project folder was reached.
    std::string key = listed;
    const std::string inProject = ConversationGit::relativePath(listed, project);
    if (snapshot->projectPrefix && !std::filesystem::path(inProject).is_absolute())
        key = *snapshot->projectPrefix + inProject;
    else if (snapshot->repositoryRoot)
        key = ConversationGit::relativePath(ConversationGit::resolvedPath(listed, project), *snapshot->repositoryRoot);
    const auto found = snapshot->status.find(key);
    if (found == snapshot->status.end())
        return "No git changes";
    return codeLabel(found->second);
}

QUrl url(const std::string &listed, const std::string &project)
{
    return QUrl::fromLocalFile(QString::fromStdString(ConversationGit::resolvedPath(listed, project)));
}

} // namespace quorl::ConversationFileList
