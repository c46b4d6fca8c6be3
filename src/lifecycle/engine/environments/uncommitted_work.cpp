#include "lifecycle/engine/environments/uncommitted_work.h"

#include "project/knowledge_files.h"
#include "project/project_knowledge.h"
#include "workspace/workspace_git.h"

#include <QString>

#include <chrono>
#include <optional>

namespace quorl {
namespace {

namespace fs = std::filesystem;

constexpr std::chrono::seconds statusLimit{60};

struct StatusEntry {
    std::string code;
    std::string path;
};

// Porcelain v1 with -z and no rename detection: "XY path" records, each
// ended by a NUL, paths unquoted.
std::vector<StatusEntry> statusEntries(const std::string &output)
{
    std::vector<StatusEntry> entries;
    std::size_t at = 0;
    while (at < output.size()) {
        std::size_t end = output.find('\0', at);
        if (end == std::string::npos)
            end = output.size();
        const std::string record = output.substr(at, end - at);
        at = end + 1;
        if (record.size() > 3 && record[2] == ' ')
            entries.push_back({record.substr(0, 2), record.substr(3)});
    }
    return entries;
}

// A regular file's text; none for a link, a folder or what cannot be read,
// which then counts as someone's work.
std::optional<std::string> regularText(const fs::path &file)
{
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(file, error)))
        return std::nullopt;
    try {
        return readKnowledgeFile(file);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<std::string> committedText(const fs::path &worktree, const std::string &path)
{
    try {
        const WorkspaceGit::Result shown = WorkspaceGit::run(worktree, {"show", "HEAD:" + path}, true, statusLimit);
        if (shown.status != 0)
            return std::nullopt;
        return shown.output;
    } catch (...) {
        return std::nullopt;
    }
}

QString withoutFoundation(const std::string &text)
{
    QString rest = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const std::vector<MarkedSpan> blocks = ProjectKnowledge::foundationBlocks(rest);
    for (auto block = blocks.rbegin(); block != blocks.rend(); ++block)
        rest.remove(block->start, block->length);
    return rest.trimmed();
}

bool isSkillFile(const std::string &path)
{
    const fs::path relative(path);
    std::vector<std::string> parts;
    for (const fs::path &part : relative)
        parts.push_back(part.string());
    return parts.size() == 4 && parts[0] == ".claude" && parts[1] == "skills" && parts[3] == "SKILL.md";
}

bool isQuorls(const StatusEntry &entry, const fs::path &worktree, const fs::path &project)
{
    const bool untracked = entry.code == "??";
    const bool modified = entry.code == " M";
    if (untracked && entry.path.find('/') == std::string::npos && entry.path.starts_with(".env")) {
        std::error_code error;
        return fs::is_regular_file(fs::symlink_status(project / entry.path, error));
    }
    if (entry.path == "CLAUDE.md" && (untracked || modified)) {
        const std::optional<std::string> text = regularText(worktree / entry.path);
        if (!text)
            return false;
        if (untracked)
            return withoutFoundation(*text).isEmpty();
        const std::optional<std::string> committed = committedText(worktree, entry.path);
        return committed && withoutFoundation(*committed) == withoutFoundation(*text);
    }
    if (isSkillFile(entry.path) && (untracked || modified)) {
        const std::optional<std::string> text = regularText(worktree / entry.path);
        if (!text || !ProjectKnowledge::isQuorlSkill(*text))
            return false;
        if (untracked)
            return true;
        // Quorl rewrites only a skill that was its own already.
        const std::optional<std::string> committed = committedText(worktree, entry.path);
        return committed && ProjectKnowledge::isQuorlSkill(*committed);
    }
    return false;
}

// The names in the worktree's top folder that begin with ".env", folders
// among them; none when it cannot be listed.
std::vector<std::string> topLevelEnvironmentNames(const fs::path &worktree)
{
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator entry(worktree, error), end; !error && entry != end; entry.increment(error)) {
        std::string name = entry->path().filename().string();
        if (name.starts_with(".env"))
            names.push_back(std::move(name));
    }
    return names;
}

} // namespace

std::vector<std::string> uncommittedWork(const fs::path &worktree, const fs::path &project)
{
    const WorkspaceGit::Result status = WorkspaceGit::run(
        worktree, {"status", "--porcelain=v1", "-z", "--untracked-files=all", "--no-renames"}, false, statusLimit);
    std::vector<std::string> work;
    for (const StatusEntry &entry : statusEntries(status.output))
        if (!isQuorls(entry, worktree, project))
            work.push_back(entry.path);
    // The worktree's own excludes hide Quorl's files from git, and with them
    // whatever someone added to them; those are judged as untracked files.
    // Git takes every path literally here, so the .env… files are named.
    std::vector<std::string> arguments{"status", "--porcelain=v1", "-z", "--untracked-files=all", "--no-renames",
                                       "--ignored", "--", "CLAUDE.md", ".claude/skills"};
    const std::vector<std::string> environmentFiles = topLevelEnvironmentNames(worktree);
    arguments.insert(arguments.end(), environmentFiles.begin(), environmentFiles.end());
    const WorkspaceGit::Result hidden = WorkspaceGit::run(worktree, arguments, false, statusLimit);
    for (StatusEntry entry : statusEntries(hidden.output)) {
        if (entry.code != "!!")
            continue;
        entry.code = "??";
        if (!isQuorls(entry, worktree, project))
            work.push_back(entry.path);
    }
    return work;
}

} // namespace quorl
