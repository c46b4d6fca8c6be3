#pragma once

#include "core/files/capped_read.h"

#include <QString>

#include <cstdint>
#include <filesystem>

namespace quorl {

// A piece of a log read from disk: what to show and where the next read
// starts.
struct LogTail {
    // At most this much of a log is shown; the rest of its beginning is left
    // out.
    static constexpr std::int64_t shownLimit = CappedRead::shownLimit;

    QString text;
    // The byte after the last one read; the next read starts here.
    std::int64_t end = 0;
    // The bytes of the beginning left out, counted from the file's start.
    std::int64_t leftOut = 0;
    // What was shown before is no longer the log's beginning or its tail
    // (the log shrank, or more than the limit was added): the text replaces
    // it instead of following it.
    bool replaces = false;

    // Reads what follows `from`, or the log's tail when that is more than
    // the limit or the file is shorter than `from`. A tail starts at a line
    // and the text ends before a character cut in two, so nothing shown is
    // half a character. Bytes that are not UTF-8 show as replacement
    // characters. Blocks on the disk: call it off the main thread. Throws a
    // QuorlError naming the file when it cannot be read.
    static LogTail read(const std::filesystem::path &file, std::int64_t from);
    // The sentence that says how much of the beginning is left out; empty
    // when nothing is.
    static QString leftOutLine(std::int64_t leftOut);
};

} // namespace quorl
