#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace quorl {

// A file git reads or writes beside its command line: its standard error,
// rather than a second pipe, so git never stalls on a full error pipe
// while its output is read; its standard input, written whole before git
// starts, so neither side waits on the other; or what it is told to read
// by name. The files are private to the user (the temporary folder is
// shared) and gone once the run ends, however it ends.
class GitScratchFile {
public:
    // Throws std::system_error.
    GitScratchFile();
    ~GitScratchFile();
    GitScratchFile(const GitScratchFile &) = delete;
    GitScratchFile &operator=(const GitScratchFile &) = delete;

    int fd() const { return m_fd; }
    const std::filesystem::path &path() const { return m_path; }

    // Written at the start, where a reader of the descriptor begins.
    void fill(const std::string &bytes);
    std::string head(std::size_t limit) const;

private:
    int m_fd = -1;
    std::filesystem::path m_path;
};

} // namespace quorl
