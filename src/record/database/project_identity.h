#pragma once

#include <QUuid>

#include <filesystem>
#include <optional>

namespace quorl {

// The project's identity, kept in ".quorl/project-id" under its root folder
// and committed with it, so a moved folder or a second clone finds the same
// record. The file is read like every file of a project (never through a
// link leading out of it, never more than a bound) and written only into a
// ".quorl" that is no link; refusals and read failures are QuorlErrors.
// Errors of the platform in creating the folder or the file pass on as
// std::system_error or std::filesystem::filesystem_error.
struct ProjectIdentity {
    static std::filesystem::path fileURL(const std::filesystem::path &projectRoot);
    // No value when nothing stands at the file's path; throws QuorlError for
    // a file that is not a valid identity.
    static std::optional<QUuid> read(const std::filesystem::path &projectRoot);
    // The stored id, or a new one written with exclusive creation. Never
    // replaces an existing file, valid or not.
    static QUuid ensure(const std::filesystem::path &projectRoot);
};

} // namespace quorl
