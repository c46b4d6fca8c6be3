#include "workspace/service_liveness.h"

#include "core/processes/background_work.h"
#include "core/time/clock_wait.h"
#include "record/setup/service.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quorl {
namespace {

using namespace std::chrono_literals;

// The fields of /proc/<pid>/stat after the command, whose name may hold
// spaces and parentheses: the state is the first of them.
std::optional<std::vector<std::string>> statFields(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    // Read to its end: the command may hold a line break, though never a
    // NUL. A read that fails, as when the process has just gone, gives none.
    std::string line;
    if (!file || !std::getline(file, line, '\0'))
        return std::nullopt;
    const auto close = line.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream rest(line.substr(close + 1));
    std::vector<std::string> fields;
    for (std::string field; rest >> field;)
        fields.push_back(field);
    return fields;
}

std::optional<long long> bootTime()
{
    std::ifstream file("/proc/stat");
    for (std::string line; std::getline(file, line);)
        if (line.starts_with("btime "))
            return std::stoll(line.substr(6));
    return std::nullopt;
}

bool ownOrInit(pid_t pid)
{
    // Signalling the leader of Quorl's group would end Quorl with it.
    return pid <= 1 || pid == getpid() || pid == getpgrp();
}

} // namespace

bool ServiceLiveness::zombie(pid_t pid)
{
    const auto fields = statFields(pid);
    return fields && !fields->empty() && (*fields)[0] == "Z";
}

bool ServiceLiveness::alive(pid_t pid)
{
    if (pid <= 0)
        return false;
    if (::kill(pid, 0) == 0)
        return !zombie(pid);
    return errno == EPERM;
}

std::optional<Date> ServiceLiveness::startTime(pid_t pid)
{
    const auto fields = statFields(pid);
    // The start time is the stat file's 22nd field, the 20th after the
    // command.
    if (!fields || fields->size() < 20)
        return std::nullopt;
    const auto boot = bootTime();
    const long ticks = sysconf(_SC_CLK_TCK);
    if (!boot || ticks <= 0)
        return std::nullopt;
    try {
        const long long since = std::stoll((*fields)[19]);
        const auto offset = std::chrono::milliseconds(since * 1000 / ticks);
        return Date(std::chrono::seconds(*boot)) + offset;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

ServiceLiveness::Signalling ServiceLiveness::signalling(std::int64_t pid, Date recordedAt)
{
    if (pid > INT32_MAX || ownOrInit(static_cast<pid_t>(pid)))
        return Signalling::refused;
    const auto started = startTime(static_cast<pid_t>(pid));
    // The boot time is known to the second only, so a process started up to
    // a second after the record counts as the one recorded.
    if (started && *started > recordedAt + 1s)
        return Signalling::reused;
    return Signalling::allowed;
}

std::optional<std::string> ServiceLiveness::foreignReason(pid_t pid, const std::filesystem::path &folder,
                                                          const std::vector<std::int64_t> &agents)
{
    namespace fs = std::filesystem;
    if (ownOrInit(pid) || getpgid(pid) == getpgrp())
        return std::string("names Quorl itself or the system");
    const auto fields = statFields(pid);
    // The parent is the stat file's 4th field, the 2nd after the command.
    const std::int64_t parent = fields && fields->size() > 1 ? std::atoll((*fields)[1].c_str()) : 0;
    for (const std::int64_t agent : agents)
        if (agent == pid || agent == parent)
            return std::string("is an agent program Quorl runs, or one it started directly");
    std::error_code error;
    const fs::path working = fs::read_symlink("/proc/" + std::to_string(pid) + "/cwd", error);
    if (error)
        return "runs in a folder Quorl cannot read (" + error.message() + ")";
    const fs::path root = fs::weakly_canonical(folder, error);
    const std::string inside = error ? folder.string() : root.string();
    const std::string where = working.string();
    if (where == inside || where.starts_with(inside == "/" ? inside : inside + "/"))
        return std::nullopt;
    return "runs in " + where + ", outside " + inside;
}

bool ServiceLiveness::portAnswers(std::int64_t port)
{
    if (port < 1 || port > 65535)
        return false;
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return false;
    fcntl(socket, F_SETFL, fcntl(socket, F_GETFL) | O_NONBLOCK);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool answers = false;
    if (::connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
        answers = true;
    } else if (errno == EINPROGRESS) {
        pollfd waiting{socket, POLLOUT, 0};
        int error = 0;
        socklen_t length = sizeof error;
        if (::poll(&waiting, 1, 300) == 1 && getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) == 0)
            answers = error == 0;
    }
    ::close(socket);
    return answers;
}

bool ServiceLiveness::anyPortAnswers(const std::vector<std::int64_t> &ports)
{
    for (const std::int64_t port : ports)
        if (portAnswers(port))
            return true;
    return false;
}

QCoro::Task<bool> ServiceLiveness::portsAnswer(std::vector<std::int64_t> ports)
{
    auto answered = std::make_shared<bool>(false);
    // Made apart from the await: g++ 12 destroys a lambda made inside a
    // co_await expression twice.
    std::function<void()> job = [ports = std::move(ports), answered] { *answered = anyPortAnswers(ports); };
    auto probing = runInBackground(std::move(job));
    co_await std::move(probing);
    co_return *answered;
}

namespace {

QCoro::Task<std::optional<bool>> probePorts(std::vector<std::int64_t> ports)
{
    if (ports.empty())
        co_return std::nullopt;
    const bool answered = co_await ServiceLiveness::portsAnswer(std::move(ports));
    co_return answered;
}

QCoro::Task<std::optional<bool>> answered(bool alive)
{
    co_return alive;
}

} // namespace

// Not a coroutine itself: what it needs of the service is read at once.
QCoro::Task<std::optional<bool>> ServiceLiveness::probe(const Service &service)
{
    if (service.pid)
        return answered(*service.pid <= INT32_MAX && alive(static_cast<pid_t>(*service.pid)));
    return probePorts(service.portNumbers());
}

QCoro::Task<bool> ServiceLiveness::terminate(pid_t pid, Clock &clock)
{
    if (pid <= 0 || !alive(pid))
        co_return true;
    if (ownOrInit(pid))
        co_return false;
    const pid_t group = getpgid(pid);
    const pid_t target = group == pid && group > 1 ? -pid : pid;
    ::kill(target, SIGTERM);
    for (int wait = 0; wait < 20; ++wait) {
        co_await ClockWait{clock, 100ms};
        if (!alive(pid))
            co_return true;
    }
    ::kill(target, SIGKILL);
    for (int wait = 0; wait < 10; ++wait) {
        co_await ClockWait{clock, 100ms};
        if (!alive(pid))
            co_return true;
    }
    co_return !alive(pid);
}

} // namespace quorl
