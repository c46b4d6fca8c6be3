#include "workspace/worktree_excludes.h"

#include "core/files/file_access.h"
#include "workspace/workspace_git.h"

#include <QString>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

namespace quorl {
namespace {

namespace fs = std::filesystem;

constexpr std::chrono::seconds configLimit{60};

std::string trimmed(const std::string &text)
{
    const auto end = text.find_last_not_of("\r\n");
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// Kept as git wrote it: the answers name folders and files, whose names
// need not be UTF-8.
std::string gitAnswer(const fs::path &worktree, const std::vector<std::string> &arguments)
{
    return trimmed(WorkspaceGit::runKeepingBytes(worktree, arguments, false, configLimit).output);
}

// The file git reads for the person's global excludes when the worktree
// names none of its own.
fs::path globalExcludes(const fs::path &worktree)
{
    const WorkspaceGit::Result named = WorkspaceGit::runKeepingBytes(
        worktree, {"config", "--path", "--get", "core.excludesFile"}, true, configLimit);
    if (named.status == 0 && !trimmed(named.output).empty())
        return fs::path(trimmed(named.output));
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty())
        return fs::path(xdg.toStdString()) / "git" / "ignore";
    const QString home = qEnvironmentVariable("HOME");
    return home.isEmpty() ? fs::path() : fs::path(home.toStdString()) / ".config" / "git" / "ignore";
}

std::string textOf(const fs::path &file)
{
    std::error_code error;
    if (file.empty() || !fs::is_regular_file(file, error))
        return {};
    std::ifstream stream(file, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    std::string read = text.str();
    if (!read.empty() && read.back() != '\n')
        read += '\n';
    return read;
}

// An anchored pattern that matches the one path and nothing else.
std::string patternFor(const std::string &relative)
{
    std::string pattern = "/";
    for (const char c : relative) {
        if (c == '*' || c == '?' || c == '[' || c == '\\' || c == ' ')
            pattern += '\\';
        pattern += c;
    }
    return pattern;
}

} // namespace

void excludeInWorktree(const fs::path &worktree, const std::vector<fs::path> &files)
{
    const fs::path root = fs::canonical(worktree);
    std::string patterns;
    for (const fs::path &file : files) {
        const fs::path relative = fs::weakly_canonical(file).lexically_relative(root);
        if (relative.empty() || relative.begin()->string() == "..")
            continue;
        patterns += patternFor(relative.generic_string()) + "\n";
    }
    if (patterns.empty())
        return;

    const fs::path ownDirectory = gitAnswer(root, {"rev-parse", "--absolute-git-dir"});
    const fs::path commonDirectory = fs::weakly_canonical(
        root / gitAnswer(root, {"rev-parse", "--git-common-dir"}));
    // The project's own checkout shares its configuration with everyone;
    // only a linked worktree gets a list of its own.
    if (fs::weakly_canonical(ownDirectory) == commonDirectory)
        return;
    const std::string inherited = textOf(globalExcludes(root));
    const fs::path excludes = ownDirectory / "quorl-excludes";
    writeFileAtomically(excludes, inherited + "# Quorl's own files in this worktree\n" + patterns);
    // Per-worktree settings are off until the repository turns them on; the
    // project's own checkout then reads its own, empty, settings file.
    gitAnswer(root, {"config", "extensions.worktreeConfig", "true"});
    gitAnswer(root, {"config", "--worktree", "core.excludesFile", excludes.string()});
}

} // namespace quorl
