// Runs a program cut off from every network but its own loopback: in a
// network namespace of its own, entered through a user namespace where the
// system allows no plain one. The real-peer tests run under it so that no
// component of the agent programs can reach another machine, whatever proxy
// settings it honours. Where namespaces are not allowed, the program still
// runs, told why in QUORL_NETWORK_REFUSED, and its tests skip with that.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

bool writeFile(const char *path, const std::string &text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    return ::close(fd) == 0 && written;
}

// The caller keeps its own user and group ids inside the user namespace, so
// the agents see the same owner of every file as outside.
std::string enterUserAndNetworkNamespaces()
{
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
        return std::strerror(errno);
    const auto identity = [](unsigned id) { return std::to_string(id) + " " + std::to_string(id) + " 1\n"; };
    if (!writeFile("/proc/self/setgroups", "deny") || !writeFile("/proc/self/uid_map", identity(uid))
        || !writeFile("/proc/self/gid_map", identity(gid)))
        return std::string("its user ids could not be mapped: ") + std::strerror(errno);
    return {};
}

std::string bringLoopbackUp()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::strerror(errno);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags |= IFF_UP;
    up = up && ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    const int error = errno;
    ::close(fd);
    return up ? std::string() : std::strerror(error);
}

std::string isolate()
{
    if (::unshare(CLONE_NEWNET) != 0) {
        if (const std::string refusal = enterUserAndNetworkNamespaces(); !refusal.empty())
            return "The system allows no network namespace here (" + refusal
                + "), so the real-peer tests cannot run cut off from the network.";
    }
    if (const std::string refusal = bringLoopbackUp(); !refusal.empty())
        return "The loopback device of the test's network namespace could not be brought up (" + refusal + ").";
    return {};
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: isolated_network PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    if (const std::string refusal = isolate(); refusal.empty())
        ::setenv("QUORL_NETWORK_ISOLATED", "1", 1);
    else
        ::setenv("QUORL_NETWORK_REFUSED", refusal.c_str(), 1);
    ::execv(argv[1], argv + 1);
    std::fprintf(stderr, "isolated_network: cannot run %s: %s\n", argv[1], std::strerror(errno));
    return 127;
}
