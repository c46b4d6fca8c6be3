#pragma once

#include "core/quorl_error.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace quorl {

// Why a file of a project was not read. A project is often a cloned
// repository, so its files are outside input: a link may point anywhere and
// a "file" may be a device or a pipe that never ends.
class ProjectFileRefusal : public QuorlError {
public:
    enum class Reason { outsideProject, notRegularFile, tooLarge };

    ProjectFileRefusal(Reason reason, std::string message);

    Reason reason() const noexcept { return m_reason; }

private:
    Reason m_reason;
};

// The content of a file inside the project, `file` being relative to the
// project's root or absolute. None when nothing stands at the path. Throws
// ProjectFileRefusal for a path that leads outside the project once links are
// resolved, for anything but a regular file and for more than `sizeLimit`
// bytes; QuorlError when the file cannot be read. Every message is one
// sentence naming the file.
std::optional<std::string> readProjectFile(const std::filesystem::path &projectRoot, const std::filesystem::path &file,
                                           std::size_t sizeLimit);

// The beginning of a file inside the project, for a reader that never needs
// more than `sizeLimit` bytes of it: a longer file is no refusal, its first
// `sizeLimit` bytes are read and `cut` says that more follows. Refuses and
// throws as readProjectFile does otherwise.
struct ProjectFileBeginning {
    std::string bytes;
    bool cut = false;
};
std::optional<ProjectFileBeginning> readProjectFileBeginning(const std::filesystem::path &projectRoot,
                                                             const std::filesystem::path &file, std::size_t sizeLimit);

// What a window says once its project's folder is no longer there.
std::string projectFolderGone(const std::filesystem::path &projectRoot);

// The project's ".quorl" folder, created when missing, to write into.
// Throws QuorlError with projectFolderGone's sentence when the project folder
// itself is no directory, when ".quorl" is a symbolic link, since writing
// through it would change files outside the project, and when the folder
// cannot be made.
std::filesystem::path projectStateFolderForWriting(const std::filesystem::path &projectRoot);
// The one sentence for a project whose state folder cannot be made or
// written, as in a read-only checkout: it says what Quorl needs and where.
QuorlError unwritableProjectFolder(const std::filesystem::path &folder, const std::error_code &cause);

} // namespace quorl
