#pragma once

#include <cerrno>
#include <cstring>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace quorl {

enum class FolderEntryKind { folder, file, other };

// Calls `visit(name, kind)` for each entry of an open folder but "." and
// "..", until it returns false. The kind is the entry's own, never a link's
// target; the listing gives most entries' kind, so they cost no stat, and
// an entry whose kind cannot be read is `other`. Returns the errno of a
// failed read, 0 when the folder was read to its end or `visit` stopped.
template <typename Visit>
int visitFolderEntries(DIR *directory, Visit &&visit)
{
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(directory);
        if (!entry)
            return errno;
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        FolderEntryKind kind = entry->d_type == DT_DIR   ? FolderEntryKind::folder
                               : entry->d_type == DT_REG ? FolderEntryKind::file
                                                         : FolderEntryKind::other;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat own {};
            kind = ::fstatat(::dirfd(directory), name, &own, AT_SYMLINK_NOFOLLOW) != 0 ? FolderEntryKind::other
                   : S_ISDIR(own.st_mode)                                               ? FolderEntryKind::folder
                   : S_ISREG(own.st_mode)                                               ? FolderEntryKind::file
                                                                                        : FolderEntryKind::other;
        }
        if (!visit(std::string_view(name), kind))
            return 0;
    }
}

} // namespace quorl
