#include "app/workspace_catalog.h"

#include "conversations/conversation_git.h"
#include "core/background_work.h"
#include "core/file_descriptor.h"
#include "core/quorl_error.h"
#include "governance/governance_store.h"

#include <QPointer>
#include <QRegularExpression>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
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

} // namespace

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
    static const QRegularExpression block(
        QStringLiteral(R"(<!--\s*quorl:([a-z]+)(?:\s+v\d+)?\s*-->[\s\S]*?<!--\s*/quorl:\1\s*-->)"));
    std::vector<std::string> blocks;
    const QString shown = QString::fromStdString(text);
    auto matches = block.globalMatch(shown);
    while (matches.hasNext())
        blocks.push_back(matches.next().captured(0).toStdString());
    return blocks;
}

WorkspaceSnapshot WorkspaceCatalog::read(const fs::path &folder)
{
    const fs::path root = resolvedRoot(folder);
    WorkspaceSnapshot snapshot;
    const fs::path settings = root / ".quorl" / "project.json";
    if (present(settings)) {
        const JSONValue document = JSONValue::decode(readFile(settings, root));
        const auto *members = document.objectMembers();
        if (!members)
            throw QuorlError("The project settings file is not a JSON object.");
        snapshot.settings = *members;
    }
    for (GovernanceKind kind : allGovernanceKinds) {
        try {
            GovernanceListing listing = GovernanceStore(root, kind).list();
            snapshot.governanceItems.insert(snapshot.governanceItems.end(),
                                            std::make_move_iterator(listing.items.begin()),
                                            std::make_move_iterator(listing.items.end()));
            snapshot.issues.insert(snapshot.issues.end(), listing.issues.begin(), listing.issues.end());
        } catch (...) {
            snapshot.issues.push_back(std::string(governanceKindRawValue(kind)) + ": "
                                      + errorDescription(std::current_exception()));
        }
    }
    for (const char *name : {"README.md", "readme.md", "Readme.md"}) {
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

WorkspaceCatalogModel::WorkspaceCatalogModel(const ConversationGitReads &git, QObject *parent)
    : ObservableModel(parent), m_git(git)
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
    const int mine = ++m_generation;
    if (!folder) {
        assign(m_snapshot, WorkspaceSnapshot());
        assign(m_loading, false);
        m_projectPath.reset();
        co_return;
    }
    const std::string path = folder->string();
    if (m_projectPath != path) {
        assign(m_snapshot, WorkspaceSnapshot());
        m_projectPath = path;
    }
    assign(m_loading, true);
    QPointer<WorkspaceCatalogModel> self(this);
    auto read = std::make_shared<std::optional<WorkspaceSnapshot>>();
    auto failure = std::make_shared<std::exception_ptr>();
    std::function<void()> job = [read, failure, folder = *folder] {
        try {
            *read = WorkspaceCatalog::read(folder);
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
        finish(mine, std::move(failed));
        co_return;
    }
    WorkspaceSnapshot result = std::move(**read);
    try {
        auto asking = m_git.snapshot(path);
        const ConversationGitSnapshot git = co_await std::move(asking);
        result.gitChanges = int(git.status.size());
        result.branch = git.branch;
    } catch (...) {
        // Not a repository, or git failed: the snapshot says nothing of git.
    }
    if (self)
        finish(mine, std::move(result));
}

} // namespace quorl
