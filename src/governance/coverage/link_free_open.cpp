#include "governance/coverage/link_free_open.h"

#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quorl {

int openThroughNoLink(int directory, const char *path, int flags)
{
    open_how how{};
    how.flags = std::uint64_t(unsigned(flags));
    how.resolve = RESOLVE_NO_SYMLINKS;
    const long descriptor = ::syscall(SYS_openat2, directory, path, &how, sizeof how);
    if (descriptor >= 0 || (errno != ENOSYS && errno != EPERM))
        return int(descriptor);
    // A kernel older than openat2, or a sandbox whose filter refuses the
    // call (some answer EPERM for a call they do not know), can refuse a
    // link only as the last step.
    return ::openat(directory, path, flags | O_NOFOLLOW);
}

} // namespace quorl
