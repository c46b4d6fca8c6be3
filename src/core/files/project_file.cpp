#include "core/files/project_file.h"

#include "core/processes/file_descriptor.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void refuse(ProjectFileRefusal::Reason reason, const fs::path &file, const std::string &why)
{
    throw ProjectFileRefusal(reason, file.string() + " " + why + ", so it was not read.");
}

[[noreturn]] void failToRead(const fs::path &file, int error)
{
    throw QuorlError(file.string() + " could not be read: " + std::strerror(error) + ".");
}

bool isInside(const fs::path &resolved, const fs::path &root)
{
    return std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end()).first == root.end();
}

// What a file past the limit makes of a read: a refusal, or a beginning
// that keeps one byte past the limit, so the caller knows the file goes on.
enum class PastLimit { refused, cut };

std::optional<std::string> guardedRead(const fs::path &projectRoot, const fs::path &file, std::size_t sizeLimit,
                                       PastLimit past)
{
    const fs::path path = file.is_absolute() ? file : projectRoot / file;
    std::error_code error;
    if (fs::symlink_status(path, error).type() == fs::file_type::not_found)
        return std::nullopt;
    const fs::path root = fs::canonical(projectRoot, error);
    if (error)
        failToRead(path, error.value());
    const fs::path resolved = fs::canonical(path, error);
    if (error) {
        // A link to nothing: wherever it points, it is not a file of the project.
        if (error.value() == ENOENT)
            refuse(ProjectFileRefusal::Reason::outsideProject, path, "is a link that leads nowhere");
        failToRead(path, error.value());
    }
    if (!isInside(resolved, root))
        refuse(ProjectFileRefusal::Reason::outsideProject, path, "leads outside the project");
    // Non-blocking, so that opening a pipe someone put in the link's place
    // cannot wait for a writer; the type is checked on what was opened.
    FileDescriptor fd(::open(resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) {
        if (errno == ELOOP)
            refuse(ProjectFileRefusal::Reason::outsideProject, path, "changed into a link while it was read");
        failToRead(path, errno);
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0)
        failToRead(path, errno);
    if (!S_ISREG(status.st_mode))
        refuse(ProjectFileRefusal::Reason::notRegularFile, path, "is not a regular file");
    const std::string tooLarge = "is larger than " + std::to_string(sizeLimit) + " bytes";
    if (past == PastLimit::refused && static_cast<std::uintmax_t>(status.st_size) > sizeLimit)
        refuse(ProjectFileRefusal::Reason::tooLarge, path, tooLarge);
    // The file may grow after its size was taken; one byte past the limit
    // is enough to know.
    std::string content;
    char buffer[64 * 1024];
    while (content.size() <= sizeLimit) {
        const std::size_t wanted = std::min(sizeof buffer, sizeLimit + 1 - content.size());
        const ssize_t count = ::read(fd.get(), buffer, wanted);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            failToRead(path, errno);
        if (count == 0)
            return content;
        content.append(buffer, static_cast<std::size_t>(count));
    }
    if (past == PastLimit::refused)
        refuse(ProjectFileRefusal::Reason::tooLarge, path, tooLarge);
    return content;
}

} // namespace

ProjectFileRefusal::ProjectFileRefusal(Reason reason, std::string message)
    : QuorlError(std::move(message)), m_reason(reason)
{
}

std::optional<std::string> readProjectFile(const fs::path &projectRoot, const fs::path &file, std::size_t sizeLimit)
{
    return guardedRead(projectRoot, file, sizeLimit, PastLimit::refused);
}

std::optional<ProjectFileBeginning> readProjectFileBeginning(const fs::path &projectRoot, const fs::path &file,
                                                             std::size_t sizeLimit)
{
    std::optional<std::string> bytes = guardedRead(projectRoot, file, sizeLimit, PastLimit::cut);
    if (!bytes)
        return std::nullopt;
    ProjectFileBeginning beginning;
    beginning.cut = bytes->size() > sizeLimit;
    if (beginning.cut)
        bytes->resize(sizeLimit);
    beginning.bytes = std::move(*bytes);
    return beginning;
}

fs::path projectStateFolderForWriting(const fs::path &projectRoot)
{
    // Only ".quorl" is made, never the project folder: a window left open on
    // a project deleted or moved away would leave an empty one behind, with
    // files in it that claim to be the project.
    std::error_code missing;
    if (!fs::is_directory(projectRoot, missing))
        throw QuorlError(projectFolderGone(projectRoot));
    const fs::path folder = projectRoot / ".quorl";
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(folder, error)))
        throw QuorlError(folder.string() + " is a symbolic link, so nothing is written into it.");
    std::error_code made;
    fs::create_directory(folder, made);
    if (made)
        throw unwritableProjectFolder(folder, made);
    return folder;
}

QuorlError unwritableProjectFolder(const fs::path &folder, const std::error_code &cause)
{
    return QuorlError("Quorl needs to write its files into the project, in " + folder.string()
                      + ", and cannot: " + cause.message() + ".");
}

std::string projectFolderGone(const std::filesystem::path &projectRoot)
{
    return "The project folder " + projectRoot.string()
           + " is gone: it was moved or deleted while its window was open. Put it back, or close this window.";
}

} // namespace quorl
