#include "core/files/project_file.h"
#include "core/processes/serial_executor.h"
#include "core/quorl_error.h"
#include "project/ordered_json.h"
#include "project/project_queue_settings.h"
#include "record/vocabulary/text_trimming.h"
#include "workspace/git_status_changes.h"
#include "workspace/workspace_git_reads.h"

#include <QCollator>
#include <QLocale>
#include <QString>

#include <algorithm>

namespace quorl {
namespace git_reads {
namespace {

namespace fs = std::filesystem;

// The settings file is one hand-edited object; anything this large is no
// settings file and is not read whole for every refresh of the Git page.
constexpr std::uintmax_t settingsSizeLimit = 2'097'152;

WorkspaceGit::Result git(const fs::path &directory, const std::vector<std::string> &arguments, bool allowFailure)
{
    return WorkspaceGit::run(directory, arguments, allowFailure, commandTimeout);
}

// For what names files: the repository's folder and the changed paths.
WorkspaceGit::Result gitPaths(const fs::path &directory, const std::vector<std::string> &arguments, bool allowFailure)
{
    return WorkspaceGit::runKeepingBytes(directory, arguments, allowFailure, commandTimeout);
}

// The text value of a top-level key; a key holding anything else counts as
// absent, so a mistyped value falls back to the default location.
std::optional<std::string> textSetting(const OrderedJSON &settings, std::string_view key)
{
    const OrderedJSON *value = settings[key];
    if (!value || value->kind() != OrderedJSON::Kind::string)
        return std::nullopt;
    return value->text();
}

OrderedJSON settingsObject(const fs::path &project)
{
    const fs::path file = project / ".quorl" / "project.json";
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    if (!fs::exists(status))
        return OrderedJSON::object();
    const std::uintmax_t size = fs::is_regular_file(status) ? fs::file_size(file, error) : 0;
    if (!fs::is_regular_file(status) || error || size > settingsSizeLimit)
        throw QuorlError("Expected a regular file smaller than 2 MB.");
    OrderedJSON settings = ProjectQueueSettings::value(project);
    if (!settings.isObject())
        throw QuorlError("Invalid project settings.");
    return settings;
}

struct CategoryRow {
    const char *id;
    const char *title;
    std::string location;
    bool directory;
};

std::vector<WorkspaceGit::Category> categories(const fs::path &project, const fs::path &root)
{
    const OrderedJSON settings = settingsObject(project);
    const std::optional<std::string> principles = textSetting(settings, "principlesDirectory");
    const std::vector<CategoryRow> rows{
        {"patterns", "Patterns", textSetting(settings, "patternsDirectory").value_or(".quorl/patterns"), true},
        {"principles", "Principles", principles ? *principles : textSetting(settings, "docsDirectory").value_or("docs"),
         true},
        {"stories", "Stories", textSetting(settings, "storiesDirectory").value_or("stories"), true},
        {"commands", "Slash commands", ".claude/commands", true},
        {"claude", "CLAUDE.md", "CLAUDE.md", false},
        {"settings", "Project settings", ".quorl/project.json", false},
    };
    const std::string prefix = root.lexically_normal().string() + "/";
    // Git names the top by its real path; a project folder reached through
    // a link is resolved the same way, or no group would lie inside.
    std::error_code unresolved;
    fs::path base = fs::weakly_canonical(project, unresolved);
    if (unresolved)
        base = project;
    std::vector<WorkspaceGit::Category> kept;
    for (const CategoryRow &row : rows) {
        std::string resolved = (base / row.location).lexically_normal().string();
        while (resolved.size() > 1 && resolved.ends_with('/'))
            resolved.pop_back();
        if (resolved.starts_with(prefix) && resolved.size() > prefix.size())
            kept.push_back({row.id, row.title, resolved.substr(prefix.size()), row.directory});
    }
    return kept;
}

std::vector<std::string> ignoredCategories(const fs::path &root, const std::vector<WorkspaceGit::Category> &categories)
{
    std::vector<std::string> ignored;
    for (const WorkspaceGit::Category &category : categories) {
        // Git refuses a folder's pathspec beyond a link, and tracks a link
        // as a link: a library folder that is one is asked about as one.
        std::error_code unread;
        const bool folder = category.directory && !fs::is_symlink(root / category.path, unread);
        const std::vector<std::string> arguments{"check-ignore", "-q", "--", category.path + (folder ? "/" : "")};
        const int status = git(root, arguments, true).status;
        if (status == 0)
            ignored.push_back(category.path);
        else if (status != 1)
            git(root, arguments, false);
    }
    return ignored;
}

std::optional<std::int64_t> ahead(const fs::path &root)
{
    for (const char *base : {"refs/remotes/origin/HEAD", "refs/heads/main", "refs/heads/master"}) {
        const WorkspaceGit::Result counted = git(root, {"rev-list", "--count", std::string(base) + "..HEAD"}, true);
        if (counted.status == 0)
            return decimalNumber(trimmedOfWhitespaceAndLineBreaks(counted.output));
    }
    return std::nullopt;
}

// A damaged repository must not pass for no repository: where a ".git"
// stands in or above the folder, git's own refusal is the snapshot's.
void refuseUnreadableRepository(const fs::path &project)
{
    for (fs::path folder = project; folder != folder.root_path() && !folder.empty(); folder = folder.parent_path()) {
        std::error_code error;
        if (fs::exists(fs::symlink_status(folder / ".git", error)))
            git(project, {"rev-parse", "--show-toplevel"}, false);
    }
}

} // namespace

std::vector<WorkspaceGit::Change> parseStatus(std::string_view output)
{
    std::vector<WorkspaceGit::Change> changes = gitStatusChanges(output);
    // The order of a file browser: case ignored, digit runs by value. The
    // C locale's collation compares code units and knows no numbers, so
    // without a language of the person's own English order stands in.
    QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<std::pair<QString, WorkspaceGit::Change>> keyed;
    keyed.reserve(changes.size());
    for (WorkspaceGit::Change &change : changes)
        keyed.emplace_back(QString::fromStdString(change.path), std::move(change));
    std::stable_sort(keyed.begin(), keyed.end(),
                     [&collator](const auto &left, const auto &right) { return collator.compare(left.first, right.first) < 0; });
    changes.clear();
    for (auto &[key, change] : keyed)
        changes.push_back(std::move(change));
    return changes;
}

WorkspaceGit::Snapshot snapshot(const fs::path &project)
{
    std::error_code missing;
    if (!fs::is_directory(project, missing)) {
        WorkspaceGit::Snapshot gone;
        gone.folderGone = true;
        return gone;
    }
    const WorkspaceGit::Result top = gitPaths(project, {"rev-parse", "--show-toplevel"}, true);
    if (top.status != 0) {
        refuseUnreadableRepository(project);
        return {};
    }
    WorkspaceGit::Snapshot snapshot;
    std::string rootText = top.output;
    if (rootText.ends_with('\n'))
        rootText.pop_back();
    const fs::path root(rootText);
    snapshot.root = root;
    const WorkspaceGit::Result head = git(root, {"rev-parse", "--verify", "HEAD"}, true);
    if (head.status == 0)
        snapshot.head = trimmedOfLineBreaks(head.output);
    snapshot.branch = trimmedOfLineBreaks(git(root, {"branch", "--show-current"}, false).output);
    if (snapshot.branch.empty())
        snapshot.branch = "Detached HEAD";
    snapshot.changes =
        parseStatus(gitPaths(root, {"status", "--porcelain=v1", "-z", "--untracked-files=all"}, false).output);
    snapshot.categories = categories(project, root);
    snapshot.ignored = ignoredCategories(root, snapshot.categories);
    snapshot.ahead = ahead(root);
    return snapshot;
}

} // namespace git_reads

bool WorkspaceGit::Change::conflict() const
{
    return code.find('U') != std::string::npos || code == "AA" || code == "DD";
}

bool WorkspaceGit::Category::holds(const std::string &changePath) const
{
    if (!directory)
        return changePath == path;
    return changePath.size() > path.size() && changePath.starts_with(path) && changePath[path.size()] == '/';
}

WorkspaceGit::Grouping WorkspaceGit::Grouping::of(const Snapshot &snapshot)
{
    Grouping grouping;
    grouping.categories.resize(snapshot.categories.size());
    for (std::size_t index = 0; index < snapshot.changes.size(); ++index) {
        const std::string &path = snapshot.changes[index].path;
        bool held = false;
        for (std::size_t category = 0; category < snapshot.categories.size(); ++category)
            if (snapshot.categories[category].holds(path)) {
                grouping.categories[category].push_back(index);
                held = true;
            }
        if (!held)
            grouping.others.push_back(index);
    }
    return grouping;
}

QCoro::Task<WorkspaceGit::Snapshot> WorkspaceGit::snapshot(std::filesystem::path project)
{
    auto pending = m_executor->run<Snapshot>([project] { return git_reads::snapshot(project); });
    co_return co_await std::move(pending);
}

QCoro::Task<void> WorkspaceGit::initialize(std::filesystem::path project)
{
    auto pending = m_executor->run<void>([project] {
        // Git would make the folder again, somewhere the person no longer
        // looks.
        std::error_code missing;
        if (!std::filesystem::is_directory(project, missing))
            throw QuorlError(projectFolderGone(project));
        git_reads::git(project, {"init"}, false);
    });
    co_await std::move(pending);
}

} // namespace quorl
