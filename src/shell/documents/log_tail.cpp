#include "shell/documents/log_tail.h"

#include "core/files/file_tail.h"

#include <QLocale>
#include <QStringDecoder>

#include <algorithm>

namespace quorl {

namespace {

// How many bytes at the end belong to a character whose last bytes are not
// written yet.
std::int64_t cutCharacter(const QByteArray &bytes)
{
    const auto size = static_cast<std::int64_t>(bytes.size());
    for (std::int64_t back = 1; back <= std::min<std::int64_t>(4, size); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[static_cast<qsizetype>(size - back)]);
        if ((byte & 0xC0) == 0x80)
            continue;
        const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

} // namespace

LogTail LogTail::read(const std::filesystem::path &file, std::int64_t from)
{
    FileTail read = FileTail::read(file, from, shownLimit);
    LogTail tail;
    tail.replaces = read.shrank || read.cut;
    if (read.cut)
        tail.leftOut = read.start;
    read.bytes.chop(static_cast<qsizetype>(cutCharacter(read.bytes)));
    tail.end = read.start + read.bytes.size();
    QStringDecoder decoder(QStringConverter::Utf8);
    tail.text = decoder.decode(read.bytes);
    return tail;
}

QString LogTail::leftOutLine(std::int64_t leftOut)
{
    if (leftOut <= 0)
        return {};
    return QStringLiteral("The beginning of this log (%1) is left out; this is its end.")
        .arg(QLocale::c().formattedDataSize(leftOut, 1, QLocale::DataSizeSIFormat));
}

} // namespace quorl
