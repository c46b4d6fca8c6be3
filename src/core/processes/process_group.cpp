#include "core/processes/process_group.h"

#include <array>
#include <cctype>
#include <charconv>
#include <string>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace quorl {
namespace {

struct ProcessStat {
    char state = 0;
    pid_t group = 0;
};

// The state and group of /proc/<pid>/stat, after the command name, which
// may itself hold spaces and parentheses and so ends at the last ')'.
bool readProcessStat(std::string_view pid, ProcessStat &stat)
{
    const std::string path = "/proc/" + std::string(pid) + "/stat";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::array<char, 1024> buffer;
    const ssize_t count = ::read(fd, buffer.data(), buffer.size());
    ::close(fd);
    if (count <= 0)
        return false;
    const std::string_view text(buffer.data(), static_cast<std::size_t>(count));
    const std::size_t nameEnd = text.rfind(')');
    // ") S 123 456": the state, the parent, then the group.
    if (nameEnd == std::string_view::npos || nameEnd + 4 > text.size())
        return false;
    stat.state = text[nameEnd + 2];
    const std::size_t parentEnd = text.find(' ', nameEnd + 4);
    if (parentEnd == std::string_view::npos)
        return false;
    const char *groupStart = text.data() + parentEnd + 1;
    return std::from_chars(groupStart, text.data() + text.size(), stat.group).ec == std::errc();
}

bool isProcessNumber(const char *name)
{
    if (!*name)
        return false;
    for (; *name; ++name)
        if (!std::isdigit(static_cast<unsigned char>(*name)))
            return false;
    return true;
}

} // namespace

bool groupHasOtherMembers(pid_t group)
{
    DIR *processes = ::opendir("/proc");
    if (!processes)
        return true;
    const std::string leader = std::to_string(group);
    bool found = false;
    while (const dirent *entry = ::readdir(processes)) {
        if (!isProcessNumber(entry->d_name) || entry->d_name == leader)
            continue;
        ProcessStat stat;
        // One that has ended already waits only for its parent to reap it.
        if (readProcessStat(entry->d_name, stat) && stat.group == group && stat.state != 'Z') {
            found = true;
            break;
        }
    }
    ::closedir(processes);
    return found;
}

} // namespace quorl
