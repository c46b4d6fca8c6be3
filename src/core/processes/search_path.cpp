#include "core/processes/search_path.h"

#include <algorithm>

namespace quorl {

std::vector<std::string> onSearchPath(const std::map<std::string, std::string> &environment, const std::string &name)
{
    std::vector<std::string> paths;
    const auto path = environment.find("PATH");
    if (path == environment.end())
        return paths;
    std::size_t begin = 0;
    while (begin <= path->second.size()) {
        const std::size_t end = std::min(path->second.find(':', begin), path->second.size());
        if (end > begin)
            paths.push_back(path->second.substr(begin, end - begin) + "/" + name);
        begin = end + 1;
    }
    return paths;
}

} // namespace quorl
