#include "lifecycle/engine/environments/prototype_roots.h"

#include "core/quorl_error.h"
#include "lifecycle/engine/tools/tool_paths.h"
#include "workspace/workspace_worktrees.h"

#include <iterator>
#include <string>

namespace quorl {

namespace fs = std::filesystem;

namespace {

bool strictlyInside(const fs::path &inner, const fs::path &outer)
{
    const std::string prefix = outer.string() == "/" ? "/" : outer.string() + "/";
    const std::string text = inner.string();
    return text.size() > prefix.size() && text.starts_with(prefix);
}

} // namespace

fs::path standardizedPath(const fs::path &path, const fs::path &project)
{
    std::string text = (path.is_absolute() ? path : project / path).lexically_normal().string();
    while (text.size() > 1 && text.ends_with('/'))
        text.pop_back();
    return text;
}

fs::path resolvedPath(const fs::path &path, const fs::path &project)
{
    const fs::path standardized = standardizedPath(path, project);
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(standardized, error);
    return error ? standardized : standardizedPath(resolved, project);
}

PrototypeRoots PrototypeRoots::load(const fs::path &project, const std::optional<fs::path> &stateDirectory)
{
    PrototypeRoots roots;
    roots.project = resolvedPath(project, project);
    const WorkspaceWorktrees::Settings settings = WorkspaceWorktrees::Settings::load(project);
    if (settings.worktreeDirectory)
        roots.worktreeDirectory = resolvedPath(*settings.worktreeDirectory, roots.project);
    if (stateDirectory)
        roots.stateFolder = resolvedPath(*stateDirectory / "prototypes", roots.project);
    return roots;
}

bool PrototypeRoots::inWorktreeArea(const fs::path &resolved) const
{
    if (worktreeDirectory)
        return strictlyInside(resolved, *worktreeDirectory);
    const fs::path beside = project.parent_path();
    const fs::path relative = resolved.lexically_relative(beside);
    if (relative.empty() || *relative.begin() == "..")
        return false;
    if (std::distance(relative.begin(), relative.end()) != 1)
        return false;
    return relative.begin()->string().starts_with(project.filename().string() + "-");
}

bool PrototypeRoots::holds(const fs::path &resolved) const
{
    return stateFolder && strictlyInside(resolved, *stateFolder);
}

void requireScratchFolder(const fs::path &path, const fs::path &project, const std::optional<fs::path> &stateDirectory)
{
    if (!stateDirectory)
        throw QuorlError("Scratch prototypes live in the prototypes folder of Quorl\u2019s state directory, and this "
                         "project is open without one.");
    const PrototypeRoots roots = PrototypeRoots::load(project, stateDirectory);
    const std::string outside = "Scratch prototypes live in " + roots.stateFolder->string() + ", and "
                                + standardizedPath(path, project).string()
                                + " lies outside it: build the prototype in a folder there and record that path.";
    requireToolPathWithin(roots.project, path.string(), {*roots.stateFolder}, AreaHolds::inside,
                          [&outside](const fs::path &) { return outside; });
}

bool PrototypeRoots::holdsProject(const fs::path &resolved) const
{
    return resolved == project || strictlyInside(project, resolved)
           || std::distance(resolved.begin(), resolved.end()) < 3;
}

} // namespace quorl
