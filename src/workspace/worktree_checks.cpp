#include "workspace/worktree_operations.h"

#include "core/quorl_error.h"
#include "project/ordered_json.h"
#include "project/project_queue_settings.h"
#include "record/vocabulary/text_trimming.h"

#include <pwd.h>
#include <regex>
#include <unistd.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

bool isExecutableFile(const std::string &path)
{
    std::error_code error;
    return path.starts_with("/") && fs::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> accountShell()
{
    const passwd *account = ::getpwuid(::getuid());
    if (!account || !account->pw_shell)
        return std::nullopt;
    return std::string(account->pw_shell);
}

} // namespace

namespace worktree_operations {

std::string standardized(const fs::path &path)
{
    std::error_code error;
    fs::path absolute = fs::weakly_canonical(fs::absolute(path), error);
    if (error)
        absolute = fs::absolute(path).lexically_normal();
    std::string text = absolute.string();
    while (text.size() > 1 && text.ends_with('/'))
        text.pop_back();
    return text;
}

void validateBranch(const fs::path &project, const std::string &branch)
{
    WorkspaceWorktrees::validateRef(branch);
    if (git(project, {"check-ref-format", "refs/heads/" + branch}, true, quickCommand).status != 0)
        throw QuorlError("\u201C" + branch + "\u201D is not a valid branch name.");
}

std::string branchName(const fs::path &project, const std::string &slug)
{
    WorkspaceWorktrees::validateSlug(slug);
    return WorkspaceWorktrees::Settings::load(project).branchPrefix + "/" + slug;
}

fs::path worktreePath(const fs::path &project, const std::string &slug)
{
    WorkspaceWorktrees::validateSlug(slug);
    const fs::path root = standardized(project);
    const WorkspaceWorktrees::Settings settings = WorkspaceWorktrees::Settings::load(project);
    if (settings.worktreeDirectory)
        return fs::path(standardized(root / *settings.worktreeDirectory)) / slug;
    return root.parent_path() / (root.filename().string() + "-" + slug);
}

} // namespace worktree_operations

void WorkspaceWorktrees::validateRef(const std::string &ref)
{
    if (ref.empty() || ref.starts_with('-') || ref.find('\0') != std::string::npos
        || ref.find('\n') != std::string::npos)
        throw QuorlError("\u201C" + ref + "\u201D is not a usable Git reference.");
}

void WorkspaceWorktrees::validateSlug(const std::string &slug)
{
    static const std::regex allowed("^[A-Za-z0-9][A-Za-z0-9._-]*$");
    if (!std::regex_match(slug, allowed) || slug.find("..") != std::string::npos || slug.ends_with('.')
        || slug.ends_with(".lock"))
        throw QuorlError("\u201C" + slug
                         + "\u201D is not a usable slug: use letters, digits, dots, dashes and underscores, starting "
                           "with a letter or digit.");
}

WorkspaceWorktrees::Settings WorkspaceWorktrees::Settings::load(const fs::path &project)
{
    const OrderedJSON document = ProjectQueueSettings::document(project);
    Settings settings;
    if (const OrderedJSON *directory = document["worktreeDirectory"];
        directory && directory->kind() != OrderedJSON::Kind::null) {
        if (directory->kind() != OrderedJSON::Kind::string)
            throw QuorlError("The project\u2019s worktreeDirectory setting must be a path.");
        const std::string text = trimmedOfWhitespaceAndLineBreaks(directory->text());
        if (!text.empty())
            settings.worktreeDirectory = text;
    }
    if (const OrderedJSON *prefix = document["branchPrefix"]; prefix && prefix->kind() != OrderedJSON::Kind::null) {
        const std::string text =
            prefix->kind() == OrderedJSON::Kind::string ? trimmedOfWhitespaceAndLineBreaks(prefix->text()) : "";
        if (text.empty())
            throw QuorlError("The project\u2019s branchPrefix setting must be a nonempty name.");
        settings.branchPrefix = text;
    }
    return settings;
}

std::string WorkspaceWorktrees::shell(const std::map<std::string, std::string> &environment)
{
    if (const auto variable = environment.find("SHELL");
        variable != environment.end() && isExecutableFile(variable->second))
        return variable->second;
    if (const std::optional<std::string> login = accountShell(); login && isExecutableFile(*login))
        return *login;
    if (isExecutableFile("/bin/bash"))
        return "/bin/bash";
    return "/bin/sh";
}

std::map<std::string, std::string> WorkspaceWorktrees::Environment::variables() const
{
    std::map<std::string, std::string> variables{
        {"QUORL_ENV_INDEX", std::to_string(index)},
        {"QUORL_ENV_PATH", path.string()},
        {"QUORL_ENV_BRANCH", branch},
        {"QUORL_ENV_PROJECT", project.string()},
    };
    if (ports)
        variables["QUORL_ENV_PORTS"] = *ports;
    return variables;
}

} // namespace quorl
