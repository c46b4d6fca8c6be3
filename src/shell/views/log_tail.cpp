#include "shell/views/log_tail.h"

#include "core/quorl_error.h"

#include <QFile>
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
    QFile source(QString::fromStdString(file.string()));
    if (!source.open(QIODevice::ReadOnly))
        throw QuorlError("\u201C" + file.filename().string() + "\u201D could not be read: "
                         + source.errorString().toStdString() + ".");
    const std::int64_t size = source.size();
    LogTail tail;
    std::int64_t start = from;
    if (from > size || size - from > shownLimit) {
        tail.replaces = true;
        start = std::max<std::int64_t>(0, size - shownLimit);
    }
    if (!source.seek(start))
        throw QuorlError("\u201C" + file.filename().string() + "\u201D could not be read: "
                         + source.errorString().toStdString() + ".");
    QByteArray bytes = source.read(size - start);
    if (tail.replaces && start > 0) {
        // The tail starts at the first whole line.
        const qsizetype lineEnd = bytes.indexOf('\n');
        const qsizetype skipped = lineEnd < 0 ? bytes.size() : lineEnd + 1;
        bytes.remove(0, skipped);
        start += skipped;
        tail.leftOut = start;
    }
    bytes.chop(static_cast<qsizetype>(cutCharacter(bytes)));
    tail.end = start + bytes.size();
    QStringDecoder decoder(QStringConverter::Utf8);
    tail.text = decoder.decode(bytes);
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
