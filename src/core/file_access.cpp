#include "core/file_access.h"

#include "core/file_descriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace quorl {
namespace {

[[noreturn]] void failFor(const char *action, const std::filesystem::path &file, int error)
{
    throw std::system_error(error, std::generic_category(), std::string(action) + " " + file.string());
}

bool writeAll(int fd, std::string_view content)
{
    while (!content.empty()) {
        const ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

std::string readWholeFile(const std::filesystem::path &file)
{
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        failFor("Cannot read", file, errno);
    std::string content;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            failFor("Cannot read", file, errno);
        if (count == 0)
            return content;
        content.append(buffer, static_cast<std::size_t>(count));
    }
}

void writeFileAtomically(const std::filesystem::path &file, std::string_view content)
{
    const std::filesystem::path folder = file.parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder);
    std::string temporary = file.string() + ".XXXXXX";
    FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0)
        failFor("Cannot write", file, errno);
    const bool written = writeAll(fd.get(), content) && ::fsync(fd.get()) == 0;
    const int error = errno;
    if (!written || fd.close() != 0 || ::rename(temporary.c_str(), file.c_str()) != 0) {
        const int reported = written ? errno : error;
        ::unlink(temporary.c_str());
        failFor("Cannot write", file, reported);
    }
}

} // namespace quorl
