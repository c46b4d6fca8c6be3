#include "workspace/git_scratch_file.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace quorl {

namespace fs = std::filesystem;

GitScratchFile::GitScratchFile()
{
    std::string pattern = (fs::temp_directory_path() / "quorl-git-XXXXXX").string();
    m_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (m_fd < 0)
        throw std::system_error(errno, std::generic_category(), "Cannot create a file for git");
    m_path = pattern;
}

GitScratchFile::~GitScratchFile()
{
    ::close(m_fd);
    ::unlink(m_path.c_str());
}

void GitScratchFile::fill(const std::string &bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count =
            ::pwrite(m_fd, bytes.data() + written, bytes.size() - written, static_cast<off_t>(written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throw std::system_error(errno, std::generic_category(), "Cannot write git's input");
        written += static_cast<std::size_t>(count);
    }
}

std::string GitScratchFile::head(std::size_t limit) const
{
    std::string bytes(limit, '\0');
    std::size_t filled = 0;
    while (filled < limit) {
        const ssize_t count = ::pread(m_fd, bytes.data() + filled, limit - filled, static_cast<off_t>(filled));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throw std::system_error(errno, std::generic_category(), "Cannot read git's errors");
        if (count == 0)
            break;
        filled += static_cast<std::size_t>(count);
    }
    bytes.resize(filled);
    return bytes;
}

} // namespace quorl
