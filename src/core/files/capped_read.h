#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <filesystem>

class QFile;

namespace quorl {

// Which part of a file longer than a limit a capped read keeps.
enum class CappedPart { beginning, end };

// A part of a file at most a limit long: how the document and log windows
// and the setup report read files that may be huge or written without end.
// Where the part was cut it is kept to whole lines, so what is shown never
// starts or ends in the middle of a line or a character.
struct CappedRead {
    // At most this much of a file is shown in a window.
    static constexpr std::int64_t shownLimit = 2 * 1024 * 1024;

    QByteArray bytes;
    // Where `bytes` start in the file.
    std::int64_t start = 0;
    // The bytes past the cut: the file's rest after a kept beginning, or
    // everything before a kept end; 0 when nothing was cut.
    std::int64_t leftOut = 0;
    // The file is shorter than the place asked for (it was truncated or
    // replaced), so the read started at its beginning instead.
    bool shrank = false;

    // Reads the open `source` from `from` on, at most `limit` bytes of it.
    // Over the limit, a kept beginning ends after its last whole line (or
    // before a character cut in two when it holds no line end), and a kept
    // end starts at its first whole line. Blocks on the disk: call it off
    // the main thread. Throws a QuorlError naming `file` when it cannot be
    // read.
    static CappedRead read(QFile &source, const std::filesystem::path &file, std::int64_t from, std::int64_t limit,
                           CappedPart kept);
    // The same of the file at `file`, which it opens. Anything else at the
    // path (a folder, or a pipe or device, which may wait for ever or never
    // end) is refused with a QuorlError naming it.
    static CappedRead read(const std::filesystem::path &file, std::int64_t from, std::int64_t limit, CappedPart kept);
    // `sentence` with the size left out in place of its %1; empty when
    // nothing is left out.
    static QString leftOutLine(const QString &sentence, std::int64_t leftOut);
};

} // namespace quorl
