#pragma once

#include <map>
#include <optional>
#include <string>

namespace quorl {

class ApplicationCatalog;

// Visual Studio Code's program: `code` on the search path, else the program
// of the desktop's "code" entry; none when neither is there. Reads the disk.
std::optional<std::string> editorProgram(const std::map<std::string, std::string> &environment,
                                         const ApplicationCatalog *applications);

} // namespace quorl
