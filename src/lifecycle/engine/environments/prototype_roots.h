#pragma once

#include <filesystem>
#include <optional>

namespace quorl {

// The folders Quorl makes throw-away work in, with every symbolic link
// resolved: the project's worktree area (its worktreeDirectory setting, else
// the "<project>-…" folders beside the project) and "prototypes" in the
// state directory. Loading reads the project settings file and the disk, so
// it runs off the main thread.
struct PrototypeRoots {
    std::filesystem::path project;
    std::optional<std::filesystem::path> worktreeDirectory;
    std::optional<std::filesystem::path> stateFolder;

    // Throws what reading the worktree settings throws.
    static PrototypeRoots load(const std::filesystem::path &project,
                               const std::optional<std::filesystem::path> &stateDirectory);

    // Whether the resolved folder is a worktree of the area: strictly inside
    // the worktree directory when one is set, else a "<project>-…" folder
    // beside the project, or with `nested` anything inside such a folder.
    bool inWorktreeArea(const std::filesystem::path &resolved, bool nested) const;
    // Whether the resolved folder lies strictly inside one of the roots.
    bool holds(const std::filesystem::path &resolved) const;
    // The project itself, a folder that holds it, "/" or a folder directly
    // under it.
    bool holdsProject(const std::filesystem::path &resolved) const;
};

// The path with "." and ".." taken out and no trailing "/", links kept; a
// relative one is taken from the project folder.
std::filesystem::path standardizedPath(const std::filesystem::path &path, const std::filesystem::path &project);
// The same with every symbolic link of the part that exists resolved.
std::filesystem::path resolvedPath(const std::filesystem::path &path, const std::filesystem::path &project);

} // namespace quorl
