#include "shell/documents/log_tail.h"

#include "core/files/file_tail.h"
#include "core/text/utf8_text.h"

#include <QStringDecoder>

namespace quorl {

LogTail LogTail::read(const std::filesystem::path &file, std::int64_t from)
{
    FileTail read = FileTail::read(file, from, shownLimit);
    LogTail tail;
    tail.replaces = read.shrank || read.cut;
    if (read.cut)
        tail.leftOut = read.start;
    read.bytes.chop(qsizetype(cutCharacterLength(std::string_view(read.bytes.data(), std::size_t(read.bytes.size())))));
    tail.end = read.start + read.bytes.size();
    QStringDecoder decoder(QStringConverter::Utf8);
    tail.text = decoder.decode(read.bytes);
    return tail;
}

QString LogTail::leftOutLine(std::int64_t leftOut)
{
    return CappedRead::leftOutLine(QStringLiteral("The beginning of this log (%1) is left out; this is its end."),
                                   leftOut);
}

} // namespace quorl
