#include "core/files/capped_read.h"

#include "core/quorl_error.h"
#include "core/text/utf8_text.h"

#include <QFile>
#include <QLocale>

#include <algorithm>

namespace quorl {

namespace {

[[noreturn]] void unreadable(const std::filesystem::path &file, const QFile &source)
{
    throw QuorlError("\u201C" + file.filename().string() + "\u201D could not be read: "
                     + source.errorString().toStdString() + ".");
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
    QFile source(QString::fromStdString(file.string()));
    if (!source.open(QIODevice::ReadOnly))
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
