#pragma once

#include <filesystem>
#include <optional>

namespace quorl {

// The folders around a project that Quorl judges its own, with every
// symbolic link resolved: the project's worktree area (its worktreeDirectory
// setting, else the "<project>-…" folders beside the project), where orphan
// worktrees are looked for, and "prototypes" in the state directory, the one
// folder whose contents a burn may delete. Loading reads the project settings
// file and the disk, so it runs off the main thread.
struct PrototypeRoots {
    std::filesystem::path project;
    std::optional<std::filesystem::path> worktreeDirectory;
    std::optional<std::filesystem::path> stateFolder;

    // Throws what reading the worktree settings throws.
    static PrototypeRoots load(const std::filesystem::path &project,
                               const std::optional<std::filesystem::path> &stateDirectory);

    // Whether the resolved folder is a worktree of the area: strictly inside
    // the worktree directory when one is set, else a "<project>-…" folder
    // beside the project.
    bool inWorktreeArea(const std::filesystem::path &resolved) const;
    // Whether the resolved folder lies strictly inside the state directory's
    // prototypes folder. The worktree area does not count: the person can
    // point its setting at any folder of theirs.
    bool holds(const std::filesystem::path &resolved) const;
    // The project itself, a folder that holds it, "/" or a folder directly
    // under it.
    bool holdsProject(const std::filesystem::path &resolved) const;
};

// Refuses, saying where scratch prototypes live, a scratch prototype whose
// folder lies anywhere but inside the state directory's prototypes folder:
// nothing else could be burnt once its work is done. Touches the disk.
void requireScratchFolder(const std::filesystem::path &path, const std::filesystem::path &project,
                          const std::optional<std::filesystem::path> &stateDirectory);

// The path with "." and ".." taken out and no trailing "/", links kept; a
// relative one is taken from the project folder.
std::filesystem::path standardizedPath(const std::filesystem::path &path, const std::filesystem::path &project);
// The same with every symbolic link of the part that exists resolved.
std::filesystem::path resolvedPath(const std::filesystem::path &path, const std::filesystem::path &project);

} // namespace quorl
