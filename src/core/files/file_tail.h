#pragma once

#include <QByteArray>

#include <cstdint>
#include <filesystem>

namespace quorl {

// What a growing file holds after a place already read, or its end when
// more than a limit follows: the one way the log window and the setup
// report read logs that may be written without end.
struct FileTail {
    QByteArray bytes;
    // Where `bytes` start in the file.
    std::int64_t start = 0;
    // The file is shorter than the place asked for (it was truncated or
    // replaced), so what was read before no longer leads up to `bytes`.
    bool shrank = false;
    // More than the limit followed, so the beginning was left out and
    // `bytes` start at the first whole line of the part read.
    bool cut = false;

    // Reads from `from` on (from the start when the file shrank), at most
    // the last `limit` bytes. Blocks on the disk: call it off the main
    // thread. Throws a QuorlError naming the file when it cannot be read.
    static FileTail read(const std::filesystem::path &file, std::int64_t from, std::int64_t limit);
};

} // namespace quorl
