#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace quorl {

// The one way the knowledge files are read: the whole file as UTF-8, or a
// sentence naming it ("<name> could not be read: …", "<path> is not UTF-8
// text; Quorl will not rewrite it.").
std::string readKnowledgeFile(const std::filesystem::path &file);

// Writes the file as `rewrite` makes it from the file's text ("" when
// there is none), unless that is the text already; whether it wrote.
// Another program that saves the file meanwhile keeps its text: the file
// is made anew once more from what it saved, and when it changed again as
// well, it is left as it was with "<name> kept changing while Quorl wrote
// its section into it, …".
bool rewriteKnowledgeFile(
    const std::filesystem::path &file, const std::function<std::string(const std::string &)> &rewrite);

// Whether anything stands at the path, a dangling link included: a place
// that is taken is never written as if it were free.
bool knowledgePlaceTaken(const std::filesystem::path &path);

// `relative` inside `root` (a resolved folder), refused with "<first part
// that leads out> points outside the project; Quorl will not write through
// it." when any existing part of the way resolves outside `root`.
std::filesystem::path containedPath(const std::filesystem::path &root, const std::filesystem::path &relative);

// Makes `folder` (a path inside `root`) and its missing parents, never
// `root` itself: refused with "The project folder <root> is gone: …" when
// it went, else with "The folder <path below root> could not be
// made: …" naming the first part of the way where a file stands, or else
// the system's cause. The knowledge files are written with
// MissingFolders::refused, so nothing else makes a folder either.
void makeKnowledgeFolder(const std::filesystem::path &root, const std::filesystem::path &folder);

} // namespace quorl
