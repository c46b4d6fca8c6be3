#include "core/quorl_error.h"
#include "platform/desktop/listening_sockets.h"

#include <QTcpServer>
#include <QTemporaryDir>

#include <fstream>

#include <gtest/gtest.h>
#include <unistd.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

const std::string heads =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";

// A socket table line: local address and port in the kernel's hex, state,
// inode.
std::string socketLine(const std::string &address, int port, const std::string &state, int inode)
{
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", port);
    return "   0: " + address + ":" + hex + " 00000000:0000 " + state
           + " 00000000:00000000 00:00000000 00000000  1000        0 " + std::to_string(inode)
           + " 1 0000000000000000 100 0 0 10 0\n";
}

class ListeningSocketsTest : public ::testing::Test {
protected:
    void write(const fs::path &path, const std::string &text)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    void process(int pid, const std::string &command, std::vector<int> inodes)
    {
        write(proc / std::to_string(pid) / "comm", command + "\n");
        fs::create_directories(proc / std::to_string(pid) / "fd");
        int fd = 3;
        for (int inode : inodes)
            fs::create_symlink("socket:[" + std::to_string(inode) + "]",
                               proc / std::to_string(pid) / "fd" / std::to_string(fd++));
    }

    QTemporaryDir directory;
    fs::path proc = fs::path(directory.path().toStdString()) / "proc";
};

TEST_F(ListeningSocketsTest, FindsEachListenerOnTheAskedPortsWithItsHolderOnce)
{
    write(proc / "net" / "tcp", heads + socketLine("0100007F", 3012, "0A", 101) + socketLine("00000000", 3013, "01", 102)
                                    + socketLine("00000000", 3099, "0A", 103) + socketLine("00000000", 3015, "0A", 104));
    write(proc / "net" / "tcp6",
          heads + socketLine("00000000000000000000000000000000", 3012, "0A", 201));
    process(4242, "node", {101, 201, 103});
    process(77, "bash", {});
    write(proc / "self" / "comm", "ignored\n");

    const std::vector<ListeningSocket> found = listeningSockets({3010, 3012, 3013, 3015}, proc);
    const std::vector<ListeningSocket> expected = {{"", 0, 3015}, {"node", 4242, 3012}};
    EXPECT_EQ(found, expected) << "connected sockets and ports not asked for are left out; an unseen holder stays";
    EXPECT_EQ(listeningSockets({3011}, proc), std::vector<ListeningSocket>{});

    fs::remove(proc / "net" / "tcp6");
    EXPECT_EQ(listeningSockets({3012}, proc), (std::vector<ListeningSocket>{{"node", 4242, 3012}}))
        << "a kernel without IPv6 has no tcp6 table";
}

TEST_F(ListeningSocketsTest, AnUnreadableTableIsAFailureNeverAnEmptyAnswer)
{
    try {
        listeningSockets({3012}, proc);
        ADD_FAILURE() << "no table read as no listener";
    } catch (const QuorlError &error) {
        EXPECT_EQ(error.message(), "The socket table " + (proc / "net" / "tcp").string()
                                       + " could not be read: No such file or directory.");
    }
    fs::create_directories(proc / "net" / "tcp6");
    write(proc / "net" / "tcp", heads);
    EXPECT_THROW(listeningSockets({3012}, proc), QuorlError) << "a tcp6 that is there but cannot be read";
}

TEST_F(ListeningSocketsTest, SeesThisProcessListeningInTheRealTables)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const std::int64_t port = server.serverPort();
    const std::vector<ListeningSocket> found = listeningSockets({port});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].pid, ::getpid());
    EXPECT_EQ(found[0].port, port);
    server.close();
    EXPECT_EQ(listeningSockets({port}), std::vector<ListeningSocket>{});
}

} // namespace
} // namespace quorl
