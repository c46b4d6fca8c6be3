#include "core/files/file_access.h"

#include "core/files/folder_modes.h"
#include "core/processes/file_descriptor.h"
#include "core/quorl_error.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorl {
namespace {

[[noreturn]] void failFor(const char *action, const std::filesystem::path &file, int error)
{
    throw std::system_error(error, std::generic_category(), std::string(action) + " " + file.string());
}

// The mode a replaced file had, so a file others may read stays readable;
// a new file's is what the umask leaves of 0666, as open() would give it.
// Either is no more open than the folder: in a folder others cannot enter,
// such as Quorl's own state folder, the file is its owner's alone.
mode_t replacementMode(const std::filesystem::path &file)
{
    struct stat status {};
    const mode_t mode = ::stat(file.c_str(), &status) == 0 ? status.st_mode & 07777 : newFileMode();
    return modeWithin(file.parent_path(), mode);
}

} // namespace

bool writeAllOf(int fd, std::string_view content)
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

std::string readWholeFile(const std::filesystem::path &file)
{
    return readFileUpTo(file, std::string().max_size());
}

std::string readFileUpTo(const std::filesystem::path &file, std::size_t limit)
{
    // Non-blocking, so that a pipe put where a file belongs cannot keep the
    // open waiting for a writer for ever; the type is checked on what was
    // opened, so a folder or a device is refused as well.
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0)
        failFor("Cannot read", file, errno);
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0)
        failFor("Cannot read", file, errno);
    if (!S_ISREG(status.st_mode))
        throw QuorlError(file.filename().string() + " is not a regular file, so it was not read.");
    std::string content;
    char buffer[64 * 1024];
    while (content.size() < limit) {
        const ssize_t count = ::read(fd.get(), buffer, std::min(sizeof buffer, limit - content.size()));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            failFor("Cannot read", file, errno);
        if (count == 0)
            return content;
        content.append(buffer, static_cast<std::size_t>(count));
    }
    return content;
}

namespace {

// The pattern of the temporary file's path beside `file`: its own name
// with a random ending, the name cut (between characters) where a name the
// file system takes would otherwise end, so that a file whose name is near
// the limit can still be written.
std::string temporaryPattern(const std::filesystem::path &file)
{
    constexpr std::size_t longestName = 255;
    constexpr std::string_view ending = ".XXXXXX";
    std::string name = file.filename().string();
    if (name.size() + ending.size() > longestName) {
        std::size_t cut = longestName - ending.size();
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.resize(cut);
    }
    return (file.parent_path() / (name + std::string(ending))).string();
}

// Writes the content in full to a fresh file beside `file`, flushed to disk,
// and hands it to `place`, which moves it into position and returns whether
// it could (errno telling why not), unless `stillWanted` (when given) says
// by then that it is not, which gives false. The temporary file never stays
// behind.
bool writeThroughTemporaryFile(const std::filesystem::path &file, std::string_view content, MissingFolders missing,
    bool (*place)(const char *temporary, const char *file), const std::function<bool()> &stillWanted = {})
{
    const std::filesystem::path folder = file.parent_path();
    if (!folder.empty() && missing == MissingFolders::made)
        makeFolders(folder);
    std::string temporary = temporaryPattern(file);
    const mode_t mode = replacementMode(file);
    FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0)
        failFor("Cannot write", file, errno);
    // mkostemp makes the file 0600.
    const bool written = ::fchmod(fd.get(), mode) == 0 && writeAllOf(fd.get(), content) && ::fsync(fd.get()) == 0;
    const int error = errno;
    if (!written || fd.close() != 0) {
        const int reported = written ? errno : error;
        ::unlink(temporary.c_str());
        failFor("Cannot write", file, reported);
    }
    // Asked last, after the flush, which takes the longest; a look that
    // fails leaves no new file behind either.
    bool wanted = true;
    try {
        wanted = !stillWanted || stillWanted();
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    if (!wanted) {
        ::unlink(temporary.c_str());
        return false;
    }
    if (!place(temporary.c_str(), file.c_str())) {
        const int reported = errno;
        ::unlink(temporary.c_str());
        failFor("Cannot write", file, reported);
    }
    return true;
}

bool renameOver(const char *temporary, const char *file)
{
    return ::rename(temporary, file) == 0;
}

// renameat2 refuses to replace an existing file; on a file system that
// lacks it, a hard link does the same (it fails on an existing name).
bool renameWithoutReplacing(const char *temporary, const char *file)
{
    if (::renameat2(AT_FDCWD, temporary, AT_FDCWD, file, RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (::link(temporary, file) != 0)
        return false;
    ::unlink(temporary);
    return true;
}

} // namespace

void writeFileAtomically(const std::filesystem::path &file, std::string_view content, MissingFolders missing)
{
    writeThroughTemporaryFile(file, content, missing, renameOver);
}

void writeNewFile(const std::filesystem::path &file, std::string_view content, MissingFolders missing)
{
    writeThroughTemporaryFile(file, content, missing, renameWithoutReplacing);
}

bool replaceFileWhile(const std::filesystem::path &file, std::string_view content,
    const std::function<bool()> &unchanged, MissingFolders missing)
{
    return writeThroughTemporaryFile(file, content, missing, renameOver, unchanged);
}

} // namespace quorl
