#include "app/workspace_catalog.h"

#include "conversations/conversation_git.h"
#include "core/processes/background_work.h"
#include "core/processes/file_descriptor.h"
#include "core/quorl_error.h"
#include "core/text/marked_spans.h"
#include "core/text/name_order.h"
#include "core/text/search_fold.h"
#include "governance/governance_store.h"
#include "project/ordered_json.h"
#include "project/project_queue_settings.h"
#include "project/project_readme.h"
#include "registry/pattern_sync_state.h"

#include <QPointer>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorl {
namespace fs = std::filesystem;

namespace {

constexpr const char *outside = "This path is outside the selected project.";
constexpr const char *notSmallFile = "Expected a regular file smaller than 2 MB.";

bool present(const fs::path &path)
{
    std::error_code error;
    return fs::exists(path, error);
}

std::string utf8Text(const std::string &bytes)
{
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())).toStdString();
}

// The root with its links resolved and standardized; a folder that is not
// there keeps the part that is not.
fs::path resolvedRoot(const fs::path &folder)
{
    std::error_code error;
    fs::path root = fs::weakly_canonical(fs::absolute(folder), error);
    if (error)
        root = fs::absolute(folder);
    return root.lexically_normal();
}

std::string catalogCounted(int count, const char *noun)
{
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

} // namespace

std::string_view WorkspaceDocument::kindText(Kind kind)
{
    return kind == Kind::pattern ? "Pattern" : "Principle";
}

bool WorkspaceDocument::matches(const std::string &search) const
{
    return matchesFolded(searchFolded(search));
}

bool WorkspaceDocument::matchesFolded(const QString &folded) const
{
    if (folded.isEmpty())
        return true;
    const auto holds = [&folded](const std::string &text) { return searchFolded(text).contains(folded); };
    return holds(name) || holds(summary) || (foldedContent.isEmpty() ? holds(content) : foldedContent.contains(folded))
           || holds(url.filename().string());
}

PatternSyncCounts PatternSyncCounts::count(const std::vector<GovernanceItem> &items,
                                           const std::map<std::string, RegistryPattern> &remote)
{
    PatternSyncCounts counts;
    for (const GovernanceItem &item : items) {
        if (item.kind != GovernanceKind::patterns)
            continue;
        const RegistryPattern *copy = nullptr;
        if (item.registryID && !remote.empty()) {
            const auto found = remote.find(*item.registryID);
            if (found != remote.end())
                copy = &found->second;
        }
        switch (resolvePatternSyncState(item, copy)) {
        case PatternSyncState::update:
        case PatternSyncState::conflict:
            ++counts.updateAvailable;
            break;
        case PatternSyncState::modified:
            ++counts.localChanges;
            break;
        case PatternSyncState::local:
        case PatternSyncState::synced:
        case PatternSyncState::unchecked:
            break;
        }
    }
    return counts;
}

std::string PatternSyncCounts::help(int total) const
{
    std::string text = catalogCounted(total, "pattern");
    if (updateAvailable >= 1)
        text += " \u00b7 " + catalogCounted(updateAvailable, "update") + " available";
    if (localChanges >= 1)
        text += " \u00b7 " + std::to_string(localChanges) + " with local changes";
    return text;
}

std::vector<WorkspaceDocument> WorkspaceSnapshot::documentsOf(WorkspaceDocument::Kind kind) const
{
    std::vector<WorkspaceDocument> chosen;
    std::copy_if(documents.begin(), documents.end(), std::back_inserter(chosen),
                 [kind](const WorkspaceDocument &document) { return document.kind == kind; });
    return chosen;
}

std::string WorkspaceCatalog::readFile(const fs::path &file, const fs::path &root)
{
    const fs::path resolved = fs::canonical(file);
    std::string prefix = root.string();
    if (!prefix.ends_with('/'))
        prefix += '/';
    if (!resolved.string().starts_with(prefix))
        throw QuorlError(outside);
    // The checks and the read go through one descriptor, so the file that
    // was judged is the file that is read.
    const int opened = ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (opened < 0)
        throw std::system_error(errno, std::generic_category(), resolved.string());
    FileDescriptor descriptor(opened);
    struct stat status {};
    if (::fstat(descriptor.get(), &status) != 0)
        throw std::system_error(errno, std::generic_category(), resolved.string());
    if (!S_ISREG(status.st_mode) || std::uintmax_t(status.st_size) > fileLimit)
        throw QuorlError(notSmallFile);
    std::string content;
    char buffer[65536];
    while (content.size() <= fileLimit) {
        const ssize_t count = ::read(descriptor.get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::generic_category(), resolved.string());
        }
        if (count == 0)
            return content;
        content.append(buffer, std::size_t(count));
    }
    // It grew past the limit while it was read.
    throw QuorlError(notSmallFile);
}

std::vector<std::string> WorkspaceCatalog::managedBlocks(const std::string &text)
{
    static const QRegularExpression opening(QStringLiteral(R"(<!--\s*quorl:([a-z]+)(?:\s+v\d+)?\s*-->)"));
    static const QRegularExpression closing(QStringLiteral(R"(<!--\s*/quorl:([a-z]+)\s*-->)"));
    std::vector<std::string> blocks;
    const QString shown = QString::fromStdString(text);
    for (const MarkedSpan &span : markedSpans(shown, opening, closing))
        blocks.push_back(shown.mid(span.start, span.length).toStdString());
    return blocks;
}

WorkspaceSnapshot WorkspaceCatalog::read(const fs::path &folder, const std::map<std::string, RegistryPattern> &remote)
{
    WorkspaceSnapshot snapshot;
    std::error_code missing;
    if (!fs::is_directory(folder, missing)) {
        snapshot.folderGone = true;
        return snapshot;
    }
    const fs::path root = resolvedRoot(folder);
    // The one reader of the settings file: an array or broken text fails
    // the whole read.
    const JSONValue document = JSONValue::decode(ProjectQueueSettings::document(root).rendered(0));
    if (const auto *members = document.objectMembers())
        snapshot.settings = *members;
    for (GovernanceKind kind : allGovernanceKinds) {
        try {
            GovernanceListing listing = GovernanceStore(root, kind).list();
            for (const GovernanceItem &item : listing.items)
                snapshot.documents.push_back({item.url, item.name,
                                              kind == GovernanceKind::patterns ? WorkspaceDocument::Kind::pattern
                                                                               : WorkspaceDocument::Kind::principle,
                                              item.summary, item.content, "Version " + std::to_string(item.version),
                                              searchFolded(item.content)});
            snapshot.governanceItems.insert(snapshot.governanceItems.end(),
                                            std::make_move_iterator(listing.items.begin()),
                                            std::make_move_iterator(listing.items.end()));
            snapshot.issues.insert(snapshot.issues.end(), listing.issues.begin(), listing.issues.end());
        } catch (...) {
            snapshot.issues.push_back(std::string(governanceKindRawValue(kind)) + ": "
                                      + errorDescription(std::current_exception()));
        }
    }
    std::stable_sort(snapshot.documents.begin(), snapshot.documents.end(),
                     [](const WorkspaceDocument &left, const WorkspaceDocument &right) {
                         return namesInOrder(QString::fromStdString(left.name), QString::fromStdString(right.name));
                     });
    snapshot.patternSync = PatternSyncCounts::count(snapshot.governanceItems, remote);
    for (std::string_view spelling : ProjectReadme::names) {
        const fs::path name(spelling);
        if (!present(root / name))
            continue;
        try {
            snapshot.readme = utf8Text(readFile(root / name, root));
        } catch (...) {
            snapshot.issues.push_back("Readme: " + errorDescription(std::current_exception()));
        }
        break;
    }
    if (present(root / "CLAUDE.md")) {
        try {
            const auto blocks = managedBlocks(utf8Text(readFile(root / "CLAUDE.md", root)));
            std::string joined;
            for (const auto &text : blocks)
                joined += (joined.empty() ? "" : "\n\n") + text;
            if (!blocks.empty())
                snapshot.managedClaude = std::move(joined);
        } catch (...) {
            snapshot.issues.push_back("CLAUDE.md: " + errorDescription(std::current_exception()));
        }
    }
    return snapshot;
}

WorkspaceCatalogModel::WorkspaceCatalogModel(const ConversationGitReads &git, RemotePatterns remote, QObject *parent)
    : ObservableModel(parent), m_git(git), m_remote(std::move(remote))
{
}

void WorkspaceCatalogModel::finish(int generation, WorkspaceSnapshot snapshot)
{
    if (generation != m_generation)
        return;
    assign(m_snapshot, std::move(snapshot));
    assign(m_loading, false);
}

QCoro::Task<void> WorkspaceCatalogModel::load(std::optional<fs::path> folder)
{
    return loading(this, std::move(folder));
}

QCoro::Task<void> WorkspaceCatalogModel::loading(QPointer<WorkspaceCatalogModel> self,
                                                 std::optional<fs::path> folder)
{
    const int mine = ++self->m_generation;
    if (!folder) {
        self->assign(self->m_snapshot, WorkspaceSnapshot());
        self->assign(self->m_loading, false);
        self->m_projectPath.reset();
        co_return;
    }
    const std::string path = folder->string();
    if (self->m_projectPath != path) {
        self->assign(self->m_snapshot, WorkspaceSnapshot());
        self->m_projectPath = path;
    }
    self->assign(self->m_loading, true);
    auto read = std::make_shared<std::optional<WorkspaceSnapshot>>();
    auto failure = std::make_shared<std::exception_ptr>();
    std::function<void()> job = [read, failure, folder = *folder,
                                 remote = self->m_remote ? self->m_remote()
                                                         : std::map<std::string, RegistryPattern>()] {
        try {
            *read = WorkspaceCatalog::read(folder, remote);
        } catch (...) {
            *failure = std::current_exception();
        }
    };
    QCoro::Task<void> reading = runInBackground(std::move(job));
    co_await std::move(reading);
    if (!self)
        co_return;
    if (*failure) {
        WorkspaceSnapshot failed;
        failed.issues.push_back(errorDescription(*failure));
        self->finish(mine, std::move(failed));
        co_return;
    }
    WorkspaceSnapshot result = std::move(**read);
    try {
        auto asking = self->m_git.snapshot(path);
        const ConversationGitSnapshot git = co_await std::move(asking);
        result.gitChanges = int(git.status.size());
        result.branch = git.branch;
    } catch (...) {
        // Not a repository, or git failed: the snapshot says nothing of git.
    }
    if (self)
        self->finish(mine, std::move(result));
}

} // namespace quorl
