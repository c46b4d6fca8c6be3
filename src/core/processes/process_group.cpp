#include "core/processes/process_group.h"

#include <charconv>
#include <csignal>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>

#include <unistd.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

struct ProcessStat {
    pid_t pid = 0;
    pid_t group = 0;
    pid_t session = 0;
    double cpu = 0;
};

std::optional<pid_t> processId(const std::string &name)
{
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (error != std::errc() || end != name.data() + name.size() || pid <= 0)
        return std::nullopt;
    return pid;
}

// The fields after the command's name, which sits in parentheses and may
// itself hold blanks and parentheses: state, parent, group, session,
// terminal, its group, flags, four fault counts, then user and system time
// in clock ticks.
std::optional<ProcessStat> readStat(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    // Read to its end: a name may hold a line break, though never a NUL.
    // A read that fails, as when the process has just gone, leaves none.
    std::string line;
    if (!std::getline(file, line, '\0'))
        return std::nullopt;
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream fields(line.substr(close + 1));
    char state = 0;
    long parent = 0, group = 0, session = 0, terminal = 0, terminalGroup = 0;
    unsigned long flags = 0, faults[4] = {};
    unsigned long long userTicks = 0, systemTicks = 0;
    fields >> state >> parent >> group >> session >> terminal >> terminalGroup >> flags >> faults[0] >> faults[1]
        >> faults[2] >> faults[3] >> userTicks >> systemTicks;
    if (!fields || state == 'Z' || state == 'X')
        return std::nullopt;
    static const double ticksPerSecond = static_cast<double>(::sysconf(_SC_CLK_TCK));
    return ProcessStat{pid, static_cast<pid_t>(group), static_cast<pid_t>(session),
        static_cast<double>(userTicks + systemTicks) / ticksPerSecond};
}

template <typename Visit> void forEachMember(pid_t group, Visit visit)
{
    std::error_code error;
    for (fs::directory_iterator entry("/proc", error), end; !error && entry != end; entry.increment(error)) {
        const std::optional<pid_t> pid = processId(entry->path().filename().string());
        if (!pid)
            continue;
        if (const std::optional<ProcessStat> stat = readStat(*pid); stat && stat->group == group)
            visit(*stat);
    }
}

} // namespace

std::set<pid_t> livingGroupMembers(pid_t group)
{
    std::set<pid_t> members;
    forEachMember(group, [&members](const ProcessStat &stat) { members.insert(stat.pid); });
    return members;
}

bool groupRunsInSession(pid_t group, pid_t session)
{
    bool runs = false;
    if (group <= 1)
        return false;
    forEachMember(group, [&runs, session](const ProcessStat &stat) { runs = runs || stat.session == session; });
    return runs;
}

void killGroupInSession(pid_t group, pid_t session)
{
    if (groupRunsInSession(group, session))
        ::kill(-group, SIGKILL);
}

GroupSample GroupSample::take(pid_t group, const fs::path &log)
{
    GroupSample sample;
    std::error_code error;
    const std::uintmax_t size = fs::file_size(log, error);
    sample.logSize = error ? 0 : static_cast<std::uint64_t>(size);
    forEachMember(group, [&sample](const ProcessStat &stat) {
        sample.pids.insert(stat.pid);
        sample.cpu += stat.cpu;
    });
    return sample;
}

} // namespace quorl
