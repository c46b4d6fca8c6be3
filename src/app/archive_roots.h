#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quorl {

class AppModel;

// The folders archived context may lie in: the application's state
// directory, which also holds the configuration folder of every Claude
// account beside the first, and the Claude tool's own configuration
// folder. A pruning mark is text anyone in a conversation can write, so
// the transcript reveals and previews the path it names only inside these
// (TranscriptArchive::revealURL). A folder that is not absolute is left
// out, since it would be read against whatever the working folder is.
std::vector<std::filesystem::path> archiveRoots(const std::filesystem::path &stateDirectory,
                                                const std::map<std::string, std::string> &environment,
                                                const std::filesystem::path &home);
// The model's: its state directory, its process's environment and home.
std::vector<std::filesystem::path> archiveRoots(const AppModel &model);

} // namespace quorl
