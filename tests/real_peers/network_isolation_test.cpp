#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <netinet/in.h>
#include <set>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace quorl::testing {
namespace {

// The interfaces of the network namespace this process runs in.
std::set<std::string> interfaces()
{
    std::ifstream devices("/proc/self/net/dev");
    std::set<std::string> names;
    std::string line;
    while (std::getline(devices, line))
        if (const auto colon = line.find(':'); colon != std::string::npos) {
            const auto start = line.find_first_not_of(' ');
            names.insert(line.substr(start, colon - start));
        }
    return names;
}

TEST(NetworkIsolation, OnlyLoopbackReachesAnything)
{
    if (const char *refused = std::getenv("QUORL_NETWORK_REFUSED"))
        GTEST_SKIP() << refused;
    EXPECT_EQ(interfaces(), std::set<std::string>{"lo"});

    const int outward = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in elsewhere{};
    elsewhere.sin_family = AF_INET;
    elsewhere.sin_port = htons(53);
    ::inet_pton(AF_INET, "192.0.2.1", &elsewhere.sin_addr);
    EXPECT_NE(::connect(outward, reinterpret_cast<sockaddr *>(&elsewhere), sizeof elsewhere), 0);
    EXPECT_EQ(errno, ENETUNREACH);
    ::close(outward);

    const int listening = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in loopback{};
    loopback.sin_family = AF_INET;
    loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof loopback;
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr *>(&loopback), length), 0);
    ASSERT_EQ(::listen(listening, 1), 0);
    ASSERT_EQ(::getsockname(listening, reinterpret_cast<sockaddr *>(&loopback), &length), 0);
    const int inward = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_EQ(::connect(inward, reinterpret_cast<sockaddr *>(&loopback), length), 0);
    ::close(inward);
    ::close(listening);
}

} // namespace
} // namespace quorl::testing
