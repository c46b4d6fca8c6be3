#include "governance/managed_files.h"

#include "governance/governance_store.h"
#include "project/knowledge_files.h"

namespace quorl {
namespace {

namespace fs = std::filesystem;

std::string managedFolderText(const fs::path &root, const fs::path &folder)
{
    const std::string path = folder.lexically_normal().string();
    const std::string prefix = root.string() + "/";
    return path.starts_with(prefix) ? path.substr(prefix.size()) : path;
}

} // namespace

std::vector<std::string> ManagedFiles::Outcome::skipped() const
{
    std::vector<std::string> paths;
    for (const std::string &name : commands.skipped)
        paths.push_back(".claude/commands/" + name + ".md");
    if (manual.skipped)
        paths.push_back(".quorl/MANUAL.md");
    return paths;
}

ManagedFiles::Directories ManagedFiles::directories(const fs::path &project)
{
    const fs::path root = fs::canonical(project).lexically_normal();
    return {managedFolderText(root, GovernanceStore(project, GovernanceKind::patterns).directory()),
            managedFolderText(root, GovernanceStore(project, GovernanceKind::principles).directory())};
}

ManagedFiles::Outcome ManagedFiles::sync(const fs::path &project)
{
    const Directories folders = directories(project);
    // Every folder written through is checked before the first write, so a
    // cloned repository whose .claude or .quorl is a link elsewhere gets
    // nothing at all.
    const fs::path root = fs::canonical(project).lexically_normal();
    containedPath(root, fs::path(".claude") / "commands");
    containedPath(root, fs::path(".quorl"));
    Outcome outcome;
    outcome.commands = ManagedCommands::sync(project, folders.patterns, folders.principles);
    outcome.manual = QuorlManual::sync(project, folders.patterns, folders.principles);
    outcome.ignoreEntriesAdded = QuorlGitignore::ensure(project, QuorlGitignore::entries());
    return outcome;
}

} // namespace quorl
