#pragma once

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace quorl::testing {

// A file system of its own, small enough to fill: a disk that is full says
// ENOSPC, which SQLite alone tells apart from other failures. Mounting needs
// root, so `mounted()` is false elsewhere and the test skips itself; the
// disk goes when the object does.
class SmallDisk {
public:
    SmallDisk(const std::filesystem::path &at, std::size_t bytes) : m_at(at)
    {
        std::filesystem::create_directories(at);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        m_mounted = ::geteuid() == 0 && ::mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_at.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return m_mounted; }
    std::filesystem::path filler() const { return m_at / "filler"; }

    // Takes whatever room is left, so the next write that needs a block
    // fails with ENOSPC.
    void fill() const
    {
        const int fd = ::open(filler().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        const std::string block(4096, 'x');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
    }
    // Space comes back.
    void free() const
    {
        std::error_code ignored;
        std::filesystem::remove(filler(), ignored);
    }

private:
    std::filesystem::path m_at;
    bool m_mounted = false;
};

} // namespace quorl::testing
