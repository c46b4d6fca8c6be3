#include "platform/desktop/listening_sockets.h"

#include "core/quorl_error.h"

#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

namespace quorl {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view listening = "0A";

// Socket inode → port of the listening sockets of one table.
void readTable(const fs::path &table, const std::set<std::int64_t> &ports,
               std::map<std::string, std::int64_t> &inodes)
{
    std::error_code kind;
    if (fs::is_directory(table, kind))
        throw QuorlError("The socket table " + table.string() + " could not be read: it is a folder.");
    std::ifstream in(table);
    if (!in) {
        const std::string reason = std::generic_category().message(errno);
        throw QuorlError("The socket table " + table.string() + " could not be read: " + reason + ".");
    }
    std::string line;
    std::getline(in, line); // the column heads
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode))
            continue;
        if (state != listening)
            continue;
        const std::size_t colon = local.rfind(':');
        if (colon == std::string::npos)
            continue;
        std::int64_t port = 0;
        try {
            port = std::stoll(local.substr(colon + 1), nullptr, 16);
        } catch (const std::exception &) {
            continue;
        }
        if (ports.contains(port))
            inodes.emplace(inode, port);
    }
    if (in.bad())
        throw QuorlError("The socket table " + table.string() + " could not be read.");
}

std::string commandOf(const fs::path &process)
{
    std::ifstream in(process / "comm");
    std::string command;
    std::getline(in, command);
    return command;
}

} // namespace

std::vector<ListeningSocket> listeningSockets(const std::set<std::int64_t> &ports, const fs::path &proc)
{
    std::map<std::string, std::int64_t> inodes;
    readTable(proc / "net" / "tcp", ports, inodes);
    std::error_code absent;
    if (fs::exists(proc / "net" / "tcp6", absent))
        readTable(proc / "net" / "tcp6", ports, inodes);
    if (inodes.empty())
        return {};

    std::set<ListeningSocket> found;
    std::set<std::string> owned;
    std::error_code failure;
    for (const fs::directory_entry &process : fs::directory_iterator(proc, failure)) {
        const std::string name = process.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code unseen;
        // Another user's descriptors cannot be listed; their sockets stay
        // without a holder below.
        for (const fs::directory_entry &descriptor : fs::directory_iterator(process.path() / "fd", unseen)) {
            std::error_code gone;
            const std::string target = fs::read_symlink(descriptor.path(), gone).string();
            if (gone || !target.starts_with("socket:[") || !target.ends_with("]"))
                continue;
            const std::string inode = target.substr(8, target.size() - 9);
            const auto socket = inodes.find(inode);
            if (socket == inodes.end())
                continue;
            found.insert({commandOf(process.path()), std::stoll(name), socket->second});
            owned.insert(inode);
        }
    }
    for (const auto &[inode, port] : inodes)
        if (!owned.contains(inode))
            found.insert({std::string(), 0, port});
    return {found.begin(), found.end()};
}

} // namespace quorl
