#include "core/files/file_tail.h"

#include "core/quorl_error.h"

#include <QFile>

#include <algorithm>

namespace quorl {

namespace {

[[noreturn]] void unreadable(const std::filesystem::path &file, const QFile &source)
{
    throw QuorlError("\u201C" + file.filename().string() + "\u201D could not be read: "
                     + source.errorString().toStdString() + ".");
}

} // namespace

FileTail FileTail::read(const std::filesystem::path &file, std::int64_t from, std::int64_t limit)
{
    QFile source(QString::fromStdString(file.string()));
    if (!source.open(QIODevice::ReadOnly))
        unreadable(file, source);
    const std::int64_t size = source.size();
    FileTail tail;
    if (from > size) {
        tail.shrank = true;
        from = 0;
    }
    tail.start = std::max(from, size - limit);
    tail.cut = tail.start > from;
    if (!source.seek(tail.start))
        unreadable(file, source);
    tail.bytes = source.read(size - tail.start);
    if (tail.cut) {
        const qsizetype lineEnd = tail.bytes.indexOf('\n');
        const qsizetype skipped = lineEnd < 0 ? tail.bytes.size() : lineEnd + 1;
        tail.bytes.remove(0, skipped);
        tail.start += skipped;
    }
    return tail;
}

} // namespace quorl
