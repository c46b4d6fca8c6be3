#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace quorl {

// A TCP socket in the listening state and the process that holds it. A
// socket whose holder cannot be seen (another user's process) keeps pid 0
// and an empty command.
struct ListeningSocket {
    std::string command;
    std::int64_t pid = 0;
    std::int64_t port = 0;

    auto operator<=>(const ListeningSocket &) const = default;
};

// The sockets that listen on one of `ports`, read from the kernel's socket
// tables (net/tcp and net/tcp6 under `proc`) and matched to their holders
// through the socket links under <proc>/<pid>/fd; sorted, once each, so a
// process listening on IPv4 and IPv6 counts once. Throws QuorlError when a
// socket table cannot be read: an unread table is no proof that nothing
// listens. A missing net/tcp6 is a kernel without IPv6, not a failure.
std::vector<ListeningSocket> listeningSockets(const std::set<std::int64_t> &ports,
                                              const std::filesystem::path &proc = "/proc");

} // namespace quorl
