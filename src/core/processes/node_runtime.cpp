#include "core/processes/node_runtime.h"

#include "core/processes/child_spawn.h"
#include "core/processes/file_descriptor.h"
#include "core/quorl_error.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <map>
#include <mutex>
#include <tuple>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorl {
namespace {

constexpr std::size_t versionLineLimit = 256;
constexpr std::chrono::milliseconds versionWait{5000};

using ProgramFile = std::tuple<std::string, dev_t, ino_t, off_t, std::int64_t>;

std::optional<ProgramFile> executableFile(const std::string &path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || ::access(path.c_str(), X_OK) != 0)
        return std::nullopt;
    return ProgramFile{path, status.st_dev, status.st_ino, status.st_size,
                       std::int64_t(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

// The first line of what the child writes before it closes its output or
// the wait runs out; the child is ended and reaped either way.
std::string firstLineOf(const PipedChild &child)
{
    const FileDescriptor output(child.output);
    const FileDescriptor exit(child.exit);
    std::string read;
    const auto deadline = std::chrono::steady_clock::now() + versionWait;
    while (read.find('\n') == std::string::npos && read.size() < versionLineLimit) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd watched{output.get(), POLLIN, 0};
        const int ready = ::poll(&watched, 1, int(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char buffer[versionLineLimit];
        const ssize_t count = ::read(output.get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        read.append(buffer, std::size_t(count));
    }
    signalChildGroup(child.pid, SIGKILL);
    reapChild(child.pid);
    return read.substr(0, read.find_first_of("\r\n"));
}

std::optional<int> majorOf(const std::string &version)
{
    if (version.size() < 2 || version.front() != 'v')
        return std::nullopt;
    int major = 0;
    const auto [end, error] = std::from_chars(version.data() + 1, version.data() + version.size(), major);
    if (error != std::errc() || end == version.data() + 1)
        return std::nullopt;
    return major;
}

bool isRecent(const std::string &version)
{
    const std::optional<int> major = majorOf(version);
    return major && *major >= leastNodeVersion;
}

} // namespace

std::string NodeRuntime::description() const
{
    return "Node.js " + (version.empty() ? std::string("of no version") : version) + " at " + path;
}

std::optional<std::string> nodeVersion(const std::string &program)
{
    static std::mutex guard;
    static std::map<ProgramFile, std::optional<std::string>> known;
    const std::optional<ProgramFile> file = executableFile(program);
    if (!file)
        return std::nullopt;
    {
        const std::lock_guard lock(guard);
        if (const auto found = known.find(*file); found != known.end())
            return found->second;
    }
    std::optional<std::string> version;
    try {
        std::string line = firstLineOf(spawnPipedChild(program, {"--version"}, {}, -1, "Node.js's version"));
        if (!line.empty())
            version = std::move(line);
    } catch (const std::system_error &) {
        // A program that cannot start has no version to offer.
    }
    const std::lock_guard lock(guard);
    known[*file] = version;
    return version;
}

std::optional<NodeRuntime> chooseNodeRuntime(const std::vector<std::string> &candidates,
                                             const std::optional<std::string> &packaged)
{
    std::optional<NodeRuntime> older;
    for (const std::string &candidate : candidates) {
        if (!executableFile(candidate))
            continue;
        NodeRuntime found{candidate, nodeVersion(candidate).value_or("")};
        if (isRecent(found.version))
            return found;
        if (!older)
            older = std::move(found);
    }
    if (packaged && executableFile(*packaged))
        return NodeRuntime{*packaged, nodeVersion(*packaged).value_or("")};
    if (older)
        throw QuorlError("Quorl needs Node.js " + std::to_string(leastNodeVersion) + " or later, and the first it found is "
                         + older->description() + ". Install a newer Node.js or use the packaged Quorl application.");
    return std::nullopt;
}

} // namespace quorl
