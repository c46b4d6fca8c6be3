#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace quorl {

// The whole content of a regular file. Throws std::system_error naming the
// file when it cannot be read, and QuorlError with a sentence naming it for
// anything else at the path: a folder, or a pipe or device, which may never
// end or wait for ever.
std::string readWholeFile(const std::filesystem::path &file);
// The same for at most the first `limit` bytes, so a file that grew past
// what its size promised is not read whole.
std::string readFileUpTo(const std::filesystem::path &file, std::size_t limit);

// Writes the whole content to the open file, however many writes it takes;
// false, with errno telling why, once a write fails or takes nothing, as on
// a full disk, which may have taken a part of it by then.
bool writeAllOf(int fd, std::string_view content);

// Whether a write makes the folders its file's path needs. Quorl's own
// state makes them; a file in a person's project does not, since its folder
// may be moved away while it is written, and made again around the one file
// it would stand as an empty project where the person's was.
enum class MissingFolders { made, refused };

// Replaces the file's content all at once: a temporary file in the same
// folder is written in full, flushed to disk and renamed over the file, so
// readers see either the old content or the new. Creates missing folders
// unless told not to (ENOENT then). Throws std::system_error
// (std::filesystem::filesystem_error for folders).
void writeFileAtomically(
    const std::filesystem::path &file, std::string_view content, MissingFolders missing = MissingFolders::made);

// As writeFileAtomically, but only when `unchanged` still holds once the
// new content is flushed, just before it takes the file's place: false,
// with the file left as it was, when it does not. A file another program
// saves meanwhile is then not replaced by content made from what it held.
bool replaceFileWhile(const std::filesystem::path &file, std::string_view content,
    const std::function<bool()> &unchanged, MissingFolders missing = MissingFolders::made);

// Creates the file with the content, written in full before it appears
// under its name; fails (std::system_error, EEXIST) when anything already
// stands at the path, which is left as it was.
void writeNewFile(
    const std::filesystem::path &file, std::string_view content, MissingFolders missing = MissingFolders::made);

} // namespace quorl
