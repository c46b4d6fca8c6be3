#pragma once

#include "core/files/capped_read.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <optional>

namespace quorl {

// The beginning of a file as a document window shows it. A project is
// outside input: a "file" may be a pipe that never ends, a device, a link
// to a file of the person's elsewhere, or a log of hundreds of megabytes.
struct DocumentFile {
    // At most this much of a file is shown, as much as the log viewer shows.
    static constexpr std::int64_t shownLimit = CappedRead::shownLimit;

    QByteArray bytes;
    // The bytes after the shown beginning, which are left out.
    std::int64_t leftOut = 0;

    // Reads a regular file, at most `limit` bytes of it, ending a shortened
    // beginning after its last whole line. Given the project, a file that
    // leads outside it once links are resolved is not read. Blocks on the
    // disk: call it off the main thread. Throws a QuorlError whose sentence
    // names the file and says why it was not read.
    static DocumentFile read(const std::filesystem::path &file, const std::optional<std::filesystem::path> &project,
                             std::int64_t limit = shownLimit);
    // The sentence that says how much of the end is left out; empty when
    // nothing is.
    static QString leftOutLine(std::int64_t leftOut);
};

} // namespace quorl
