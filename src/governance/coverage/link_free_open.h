#pragma once

namespace quorl {

// Opens `path` as openat(2) would with `flags`, except that no symbolic link
// is followed anywhere on its way: a file or folder that another program
// replaced by a link after the scan looked at it fails with ELOOP instead of
// leading out of the project. -1 with errno set on failure.
int openThroughNoLink(int directory, const char *path, int flags);

} // namespace quorl
