#pragma once

#include <cerrno>
#include <filesystem>
#include <functional>
#include <system_error>
#include <vector>

#include <sys/stat.h>

namespace quorl::testing {

// What may stand where a file belongs and is no file: a named pipe, which a
// read waits on for ever for a writer, and a folder.
struct NotAFile {
    const char *name;
    std::function<void(const std::filesystem::path &)> make;
    std::filesystem::file_type type;
};

inline std::vector<NotAFile> notAFile()
{
    return {
        {"a pipe",
         [](const std::filesystem::path &path) {
             if (::mkfifo(path.c_str(), 0600) != 0)
                 throw std::system_error(errno, std::generic_category(), "mkfifo " + path.string());
         },
         std::filesystem::file_type::fifo},
        {"a folder", [](const std::filesystem::path &path) { std::filesystem::create_directory(path); },
         std::filesystem::file_type::directory},
    };
}

} // namespace quorl::testing
