#include "shell/documents/document_file.h"

#include "core/files/capped_read.h"
#include "core/processes/file_descriptor.h"
#include "core/quorl_error.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorl {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void refuse(const fs::path &file, const std::string &why)
{
    throw QuorlError("\u201c" + file.filename().string() + "\u201d " + why);
}

bool liesInside(const fs::path &file, const fs::path &project)
{
    std::error_code error;
    const fs::path root = fs::canonical(project, error);
    if (error)
        return false;
    const fs::path resolved = fs::canonical(file, error);
    if (error)
        return false;
    return std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end()).first == root.end();
}

} // namespace

DocumentFile DocumentFile::read(const fs::path &file, const std::optional<fs::path> &project, std::int64_t limit)
{
    // Gone since it was listed: not to be told as a file outside.
    std::error_code looked;
    if (fs::symlink_status(file, looked).type() == fs::file_type::not_found)
        refuse(file, "is missing, so it was not opened.");
    if (project && !liesInside(file, *project))
        refuse(file, "leads outside the project, so it was not opened.");
    // Non-blocking, so that opening a pipe cannot wait for a writer; the
    // type is checked on what was opened.
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0)
        refuse(file, std::string("could not be opened: ") + std::strerror(errno) + ".");
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0)
        refuse(file, std::string("could not be opened: ") + std::strerror(errno) + ".");
    if (!S_ISREG(status.st_mode))
        refuse(file, "is not a regular file (a folder, a pipe or a device), so it was not opened.");

    // The descriptor already checked is the one read.
    QFile source;
    if (!source.open(fd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        refuse(file, "could not be opened: " + source.errorString().toStdString() + ".");
    CappedRead part = CappedRead::read(source, file, 0, limit, CappedPart::beginning);
    return {std::move(part.bytes), part.leftOut};
}

QString DocumentFile::leftOutLine(std::int64_t leftOut)
{
    return CappedRead::leftOutLine(
        QStringLiteral("Only the beginning of this file is shown, read-only; the rest (%1) is left out."), leftOut);
}

} // namespace quorl
