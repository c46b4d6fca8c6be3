#pragma once

#include "lifecycle/engine/engine_record.h"

#include <QCoro/QCoroTask>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quorl {

// Whether a path lies in an area: the area itself or a path inside it, or
// only a path inside it.
enum class AreaHolds { itselfOrInside, inside };

// Where a tool's argument that names a folder or file leads, when that is
// in one of the areas; otherwise throws QuorlError with the refusal's
// sentence for where it leads. The argument is taken from `base` unless it
// is absolute, and every link on it that exists is followed, as the file
// system follows them when Quorl runs, reads or makes something there: a
// link inside the project to a folder outside leads outside. Its form with
// "." and ".." folded by name must lead inside too. The areas are resolved
// alike; a path that cannot be followed (a loop of links, a folder that
// cannot be searched) lies in none, and the refusal gets its folded form. Every tool argument naming such a
// place goes through this, but for the worktree folder, which is judged as
// the worktree runner itself resolves it. Touches the disk.
std::filesystem::path requireToolPathWithin(const std::filesystem::path &base, const std::string &text,
                                            const std::vector<std::filesystem::path> &areas, AreaHolds holds,
                                            const std::function<std::string(const std::filesystem::path &)> &refusal);

// The same on a thread of the pool, for a tool's handler on the main
// thread.
QCoro::Task<std::filesystem::path> toolPathWithin(std::filesystem::path base, std::string text,
                                                  std::vector<std::filesystem::path> areas, AreaHolds holds,
                                                  std::function<std::string(const std::filesystem::path &)> refusal);

// Where the project's agents work: the project and the worktree of each of
// its live environments.
QCoro::Task<std::vector<std::filesystem::path>> projectWorkFolders(EngineRecord store, std::filesystem::path project);

} // namespace quorl
