#include "core/files/capped_read.h"

#include "core/processes/file_descriptor.h"
#include "core/quorl_error.h"
#include "core/text/utf8_text.h"

#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>

namespace quorl {

namespace {

[[noreturn]] void refuseCappedRead(const std::filesystem::path &file, const std::string &why)
{
    throw QuorlError("\u201C" + file.filename().string() + "\u201D " + why);
}

[[noreturn]] void unreadable(const std::filesystem::path &file, const QFile &source)
{
    refuseCappedRead(file, "could not be read: " + source.errorString().toStdString() + ".");
}

// Ends a beginning cut short after its last whole line, or before a
// character cut in two when no line ends in it.
void endAtWholeLine(QByteArray &bytes)
{
    const qsizetype lineEnd = bytes.lastIndexOf('\n');
    const auto cut = qsizetype(cutCharacterLength(std::string_view(bytes.data(), std::size_t(bytes.size()))));
    bytes.resize(lineEnd >= 0 ? lineEnd + 1 : bytes.size() - cut);
}

// Starts an end cut short at its first whole line; the count skipped.
qsizetype startAtWholeLine(QByteArray &bytes)
{
    const qsizetype lineEnd = bytes.indexOf('\n');
    const qsizetype skipped = lineEnd < 0 ? bytes.size() : lineEnd + 1;
    bytes.remove(0, skipped);
    return skipped;
}

} // namespace

CappedRead CappedRead::read(QFile &source, const std::filesystem::path &file, std::int64_t from, std::int64_t limit,
                            CappedPart kept)
{
    const std::int64_t size = source.size();
    CappedRead part;
    if (from > size) {
        part.shrank = true;
        from = 0;
    }
    part.start = kept == CappedPart::end ? std::max(from, size - limit) : from;
    const std::int64_t wanted = kept == CappedPart::end ? size - part.start : std::min(size - from, limit);
    if (!source.seek(part.start))
        unreadable(file, source);
    part.bytes = source.read(wanted);
    if (part.bytes.size() < wanted && source.error() != QFileDevice::NoError)
        unreadable(file, source);
    if (kept == CappedPart::end && part.start > from) {
        part.start += startAtWholeLine(part.bytes);
        part.leftOut = part.start;
    } else if (kept == CappedPart::beginning && size > part.start + part.bytes.size()) {
        endAtWholeLine(part.bytes);
        part.leftOut = size - part.start - part.bytes.size();
    }
    return part;
}

CappedRead CappedRead::read(const std::filesystem::path &file, std::int64_t from, std::int64_t limit, CappedPart kept)
{
    // Non-blocking, so that a pipe where the file belongs cannot keep the
    // open waiting for a writer, nor the read for bytes that never come;
    // the type is checked on what was opened, which is the one read.
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat status {};
    if (fd.get() < 0 || ::fstat(fd.get(), &status) != 0)
        refuseCappedRead(file, std::string("could not be read: ") + std::strerror(errno) + ".");
    if (!S_ISREG(status.st_mode))
        refuseCappedRead(file, "is not a regular file (a folder, a pipe or a device), so it was not read.");
    QFile source;
    if (!source.open(fd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        unreadable(file, source);
    return read(source, file, from, limit, kept);
}

QString CappedRead::leftOutLine(const QString &sentence, std::int64_t leftOut)
{
    if (leftOut <= 0)
        return {};
    return sentence.arg(QLocale::c().formattedDataSize(leftOut, 1, QLocale::DataSizeSIFormat));
}

} // namespace quorl
