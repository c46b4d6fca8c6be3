#include "shell/documents/document_file.h"

#include "core/processes/file_descriptor.h"
#include "core/quorl_error.h"
#include "core/text/utf8_text.h"

#include <QLocale>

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

    DocumentFile read;
    const std::int64_t wanted = std::min<std::int64_t>(status.st_size, limit);
    read.bytes.resize(qsizetype(wanted));
    std::int64_t filled = 0;
    while (filled < wanted) {
        const ssize_t count = ::read(fd.get(), read.bytes.data() + filled, std::size_t(wanted - filled));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            refuse(file, std::string("could not be read: ") + std::strerror(errno) + ".");
        if (count == 0)
            break;
        filled += count;
    }
    read.bytes.resize(qsizetype(filled));
    if (status.st_size > filled) {
        // A shortened beginning ends with a whole line, so no character is
        // cut in two.
        const qsizetype lineEnd = read.bytes.lastIndexOf('\n');
        const auto cut = qsizetype(cutCharacterLength(std::string_view(read.bytes.data(), std::size_t(read.bytes.size()))));
        read.bytes.resize(lineEnd >= 0 ? lineEnd + 1 : read.bytes.size() - cut);
        read.leftOut = status.st_size - read.bytes.size();
    }
    return read;
}

QString DocumentFile::leftOutLine(std::int64_t leftOut)
{
    if (leftOut <= 0)
        return {};
    return QStringLiteral("Only the beginning of this file is shown, read-only; the rest (%1) is left out.")
        .arg(QLocale::c().formattedDataSize(leftOut, 1, QLocale::DataSizeSIFormat));
}

} // namespace quorl
