#include "core/files/folder_modes.h"

#include <cerrno>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace quorl {
namespace fs = std::filesystem;

namespace {

[[noreturn]] void failForFolder(const char *action, const fs::path &folder, int error)
{
    throw fs::filesystem_error(action, folder, std::error_code(error, std::generic_category()));
}

// The umask is read from /proc, since umask() can only be read by setting it
// for every thread at once.
mode_t processUmask()
{
    std::ifstream process("/proc/self/status");
    for (std::string line; std::getline(process, line);)
        if (line.starts_with("Umask:"))
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    return 022;
}

// mkdir that takes an existing folder as made.
void makeOne(const fs::path &folder, mode_t mode)
{
    if (::mkdir(folder.c_str(), mode) == 0)
        return;
    const int error = errno;
    struct stat status {};
    if (error == EEXIST && ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
        return;
    // Something that is no folder stands in its place.
    failForFolder("Cannot make the folder", folder, error == EEXIST ? ENOTDIR : error);
}

// The folders of the path that are missing, outermost first.
std::vector<fs::path> missingFolders(const fs::path &folder)
{
    std::vector<fs::path> missing;
    std::error_code error;
    for (fs::path at = folder; !at.empty() && !fs::exists(at, error); at = at.parent_path()) {
        missing.insert(missing.begin(), at);
        if (at == at.parent_path())
            break;
    }
    return missing;
}

} // namespace

mode_t newFileMode()
{
    return 0666 & ~processUmask();
}

mode_t modeWithin(const fs::path &folder, mode_t mode)
{
    struct stat status {};
    if (::stat(folder.empty() ? "." : folder.c_str(), &status) != 0)
        return mode;
    if ((status.st_mode & S_IXGRP) == 0)
        mode &= ~mode_t(S_IRWXG);
    if ((status.st_mode & S_IXOTH) == 0)
        mode &= ~mode_t(S_IRWXO);
    return mode;
}

void makeFolders(const fs::path &folder)
{
    const mode_t made = 0777 & ~processUmask();
    const std::vector<fs::path> missing = missingFolders(folder);
    for (const fs::path &one : missing)
        makeOne(one, modeWithin(one.parent_path(), made));
    std::error_code error;
    if (missing.empty() && !fs::is_directory(folder, error))
        failForFolder("Cannot make the folder", folder, ENOTDIR);
}

void makeFoldersInside(const fs::path &root, const fs::path &folder)
{
    struct stat status {};
    if (::stat(root.c_str(), &status) != 0)
        failForFolder("Cannot make a folder inside", root, errno);
    if (!S_ISDIR(status.st_mode))
        failForFolder("Cannot make a folder inside", root, ENOTDIR);
    const mode_t made = 0777 & ~processUmask();
    const fs::path below = folder.lexically_relative(root);
    if (below.empty())
        failForFolder("Cannot make a folder outside", root, EINVAL);
    fs::path walked = root;
    for (const fs::path &part : below) {
        if (part == "." || part.empty())
            continue;
        if (part == "..")
            failForFolder("Cannot make a folder outside", root, EINVAL);
        walked /= part;
        makeOne(walked, modeWithin(walked.parent_path(), made));
    }
}

void makePrivateFolder(const fs::path &folder)
{
    makeFolders(folder.parent_path());
    makeOne(folder, 0700);
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0)
        failForFolder("Cannot read the mode of", folder, errno);
    // An older build made it open to every reader; a folder of another user
    // is theirs to keep.
    if ((status.st_mode & 077) != 0 && status.st_uid == ::geteuid()
        && ::chmod(folder.c_str(), status.st_mode & 07700) != 0)
        failForFolder("Cannot keep to its owner the folder", folder, errno);
}

void keepNoMoreOpenThanItsFolder(const fs::path &file)
{
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0 || status.st_uid != ::geteuid())
        return;
    const mode_t mode = status.st_mode & 07777;
    if (const mode_t kept = modeWithin(file.parent_path(), mode); kept != mode)
        ::chmod(file.c_str(), kept);
}

} // namespace quorl
