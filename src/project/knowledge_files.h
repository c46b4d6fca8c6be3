#pragma once

#include <filesystem>
#include <string>

namespace quorl {

// The one way the knowledge files are read: the whole file as UTF-8, or a
// sentence naming it ("<name> could not be read: …", "<path> is not UTF-8
// text; Quorl will not rewrite it.").
std::string readKnowledgeFile(const std::filesystem::path &file);

// Whether anything stands at the path, a dangling link included: a place
// that is taken is never written as if it were free.
bool knowledgePlaceTaken(const std::filesystem::path &path);

// `relative` inside `root` (a resolved folder), refused with "<first part
// that leads out> points outside the project; Quorl will not write through
// it." when any existing part of the way resolves outside `root`.
std::filesystem::path containedPath(const std::filesystem::path &root, const std::filesystem::path &relative);

// Makes `folder` (a path inside `root`) and its missing parents, refused
// with "The folder <path below root> could not be made: …" naming the
// first part of the way where a file stands, or else the system's cause.
void makeKnowledgeFolder(const std::filesystem::path &root, const std::filesystem::path &folder);

} // namespace quorl
