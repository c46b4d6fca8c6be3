#pragma once

#include <filesystem>

#include <sys/types.h>

namespace quorl {

// What another user of the machine may read is decided by the folder a file
// lies in: Quorl's state folder is its owner's alone, and everything Quorl
// makes inside it takes after it, while a project's files keep the modes the
// project gives them.

// Makes the folder, and its missing parents, as makeFolders does, and keeps
// it to its owner: made 0700, and an existing one loses what its group and
// others were allowed. Throws std::filesystem::filesystem_error.
void makePrivateFolder(const std::filesystem::path &folder);

// Makes the folder and its missing parents, each no more open than the
// folder it is made in: inside a folder others cannot enter, 0700; elsewhere
// what the umask leaves, as mkdir gives it. Throws
// std::filesystem::filesystem_error.
void makeFolders(const std::filesystem::path &folder);

// Makes the missing folders from `root` down to `folder` (`root` itself or
// a path below it), one at a time, as makeFolders makes each, and never
// `root`: a root that is missing, or goes meanwhile, fails the making
// (ENOENT) rather than standing again around what is made in it. Throws
// std::filesystem::filesystem_error.
void makeFoldersInside(const std::filesystem::path &root, const std::filesystem::path &folder);

// `mode` without what the group, or the others, are allowed where they
// cannot enter `folder`: a file there is no more open than its folder.
mode_t modeWithin(const std::filesystem::path &folder, mode_t mode);

// The mode a new file gets from open() under the process's umask.
mode_t newFileMode();

// Takes from the file what modeWithin takes; a file of someone else's, or
// one that went, is left alone.
void keepNoMoreOpenThanItsFolder(const std::filesystem::path &file);

} // namespace quorl
