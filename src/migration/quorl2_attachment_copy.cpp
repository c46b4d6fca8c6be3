#include "migration/quorl2_attachment_copy.h"

#include "core/processes/file_descriptor.h"
#include "core/quorl_error.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorl::Quorl2Migration {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void failToCopy(const fs::path &attachment, int error)
{
    throw QuorlError(attachment.filename().string() + " could not be copied: " + std::strerror(error) + ".");
}

// Every byte, or the reason why not.
void copyAll(int from, int to, const fs::path &attachment)
{
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(from, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            failToCopy(attachment, errno);
        if (count == 0)
            return;
        for (ssize_t written = 0; written < count;) {
            const ssize_t step = ::write(to, buffer + written, std::size_t(count - written));
            if (step < 0 && errno == EINTR)
                continue;
            if (step < 0)
                failToCopy(attachment, errno);
            written += step;
        }
    }
}

} // namespace

void copyAttachment(const fs::path &attachment, const fs::path &target)
{
    // Non-blocking, so a pipe put in the file's place cannot wait for a
    // writer; the type is checked on what was opened.
    FileDescriptor from(::open(attachment.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (from.get() < 0 && errno == ELOOP)
        throw QuorlError(attachment.filename().string() + " changed into a link since the survey.");
    if (from.get() < 0)
        failToCopy(attachment, errno);
    struct stat status {};
    if (::fstat(from.get(), &status) != 0)
        failToCopy(attachment, errno);
    if (!S_ISREG(status.st_mode))
        throw QuorlError(attachment.filename().string() + " is no longer a regular file.");
    FileDescriptor to(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (to.get() < 0)
        failToCopy(attachment, errno);
    // A copy cut short, by a full disk for one, goes: it would pass for the
    // attachment and keep the room it took.
    try {
        copyAll(from.get(), to.get(), attachment);
        if (to.close() != 0)
            failToCopy(attachment, errno);
    } catch (...) {
        ::unlink(target.c_str());
        throw;
    }
}

} // namespace quorl::Quorl2Migration
