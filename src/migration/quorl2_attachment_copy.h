#pragma once

#include <filesystem>

namespace quorl::Quorl2Migration {

// Copies one attachment of the stories folder to `target`, which must not
// exist yet. The survey took the attachment as a regular file, but the run
// may come much later: what stands there is opened without following a
// link and copied only while it is still a regular file, so a link put in
// its place copies nothing from elsewhere. Blocks on the disk. Throws
// QuorlError naming the attachment.
void copyAttachment(const std::filesystem::path &attachment, const std::filesystem::path &target);

} // namespace quorl::Quorl2Migration
