#pragma once

#include "app/model/observable_model.h"
#include "core/json/json_value.h"
#include "governance/governance_item.h"
#include "registry/registry_pattern.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

class ConversationGitReads;

// One pattern or principle file of the catalog, for the header's counts and
// the project search.
struct WorkspaceDocument {
    enum class Kind { pattern, principle };

    std::filesystem::path url;
    std::string name;
    Kind kind = Kind::pattern;
    std::string summary;
    std::string content;
    // "Version 3".
    std::string metadata;
    // The content in the form a search compares, folded once where the
    // catalog is read rather than on the main thread at every keystroke;
    // empty in a document made by hand, whose content is folded when
    // searched.
    QString foldedContent = {};

    bool operator==(const WorkspaceDocument &) const = default;

    // "Pattern" or "Principle".
    static std::string_view kindText(Kind kind);
    // An empty search matches every document; otherwise the name, summary,
    // content or file name holds it, case and accents aside, untrimmed.
    bool matches(const std::string &search) const;
    // The same for a search already folded (searchFolded), which a search
    // through many documents folds once.
    bool matchesFolded(const QString &folded) const;
};

// How many of the project's patterns have a newer registry copy waiting
// and how many were changed here since their last sync.
struct PatternSyncCounts {
    int updateAvailable = 0;
    int localChanges = 0;

    bool operator==(const PatternSyncCounts &) const = default;

    // Principles are never counted; without registry patterns every linked
    // pattern stands unchecked.
    static PatternSyncCounts count(const std::vector<GovernanceItem> &items,
                                   const std::map<std::string, RegistryPattern> &remote);
    // "5 patterns · 2 updates available · 1 with local changes".
    std::string help(int total) const;
};

// The read-only summary of one project folder that a project window draws
// from.
struct WorkspaceSnapshot {
    // Every listed pattern and principle, by name in a file browser's order;
    // equal names keep their listing's order, patterns first.
    std::vector<WorkspaceDocument> documents;
    // The top-level members of ".quorl/project.json"; empty without the file.
    std::map<std::string, JSONValue> settings;
    std::optional<std::string> readme;
    // The blocks the application manages in CLAUDE.md, joined by a blank line.
    std::optional<std::string> managedClaude;
    // The readable patterns, then the readable principles, each library in
    // its listing's order.
    std::vector<GovernanceItem> governanceItems;
    // Problems met while reading, in the order met.
    std::vector<std::string> issues;
    // The number of changed paths git reports; none when git gave no answer.
    std::optional<int> gitChanges;
    std::optional<std::string> branch;
    PatternSyncCounts patternSync;
    // The folder is no longer there: nothing else is read.
    bool folderGone = false;

    bool operator==(const WorkspaceSnapshot &) const = default;

    std::vector<WorkspaceDocument> documentsOf(WorkspaceDocument::Kind kind) const;
};

namespace WorkspaceCatalog {

inline constexpr std::size_t fileLimit = 2'097'152;

// One pass over the folder, blocking: run it away from the main thread.
// Leaves the git fields absent. Throws only when the settings file exists
// and cannot be read or is not a JSON object. `remote` is the registry's
// patterns by registry id, taken on the main thread.
WorkspaceSnapshot read(const std::filesystem::path &folder,
                       const std::map<std::string, RegistryPattern> &remote = {});
// The bytes of a regular file of at most 2 MiB whose real path, links
// resolved, lies inside `root`; QuorlError otherwise, and the platform's
// error when the file cannot be looked at or read.
std::string readFile(const std::filesystem::path &file, const std::filesystem::path &root);
// The managed blocks of a CLAUDE.md text, markers included, in text order.
std::vector<std::string> managedBlocks(const std::string &text);

} // namespace WorkspaceCatalog

// Loads a project window's snapshot: the last one stays on show while the
// same folder is read again, another folder clears it at once, and only the
// newest load publishes. Main thread only.
class WorkspaceCatalogModel final : public ObservableModel {
    Q_OBJECT

public:
    // The registry's patterns as they stand now; none without a registry.
    using RemotePatterns = std::function<std::map<std::string, RegistryPattern>()>;

    explicit WorkspaceCatalogModel(const ConversationGitReads &git, RemotePatterns remote = {},
                                   QObject *parent = nullptr);

    const WorkspaceSnapshot &snapshot() const { return m_snapshot; }
    bool loading() const { return m_loading; }

    // No folder empties the snapshot and supersedes every load under way.
    QCoro::Task<void> load(std::optional<std::filesystem::path> folder);

private:
    static QCoro::Task<void> loading(QPointer<WorkspaceCatalogModel> self, std::optional<std::filesystem::path> folder);
    void finish(int generation, WorkspaceSnapshot snapshot);

    const ConversationGitReads &m_git;
    RemotePatterns m_remote;
    WorkspaceSnapshot m_snapshot;
    bool m_loading = false;
    int m_generation = 0;
    std::optional<std::string> m_projectPath;
};

} // namespace quorl
