#include "app/workspace_catalog.h"

#include "conversations/conversation_git.h"
#include "core/quorl_error.h"
#include "support/git_setup.h"
#include "support/manual_clock.h"
#include "support/run_task.h"
#include "support/wait_until.h"

#include <QCoro/QCoroSignal>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::writeTestFile;

class OpenGate final : public QObject {
    Q_OBJECT

Q_SIGNALS:
    void opened();
};

// Git that answers each folder only once the test opens its gate, so a test
// decides which of two loads finishes first.
class GatedGit final : public ConversationGitReads {
public:
    std::set<std::string> open;
    // The folders git was asked about.
    mutable std::set<std::string> asked;

    QCoro::Task<ConversationGitSnapshot> snapshot(std::string project) const override
    {
        asked.insert(project);
        while (!open.contains(project))
            co_await qCoro(&m_gate, &OpenGate::opened);
        co_return ConversationGitSnapshot{"main-" + fs::path(project).filename().string(), {{"a", " M"}}, project, ""};
    }
    QCoro::Task<std::string> diff(std::string, std::string, bool) const override { co_return std::string(); }

    void let(const fs::path &project)
    {
        open.insert(project.string());
        Q_EMIT m_gate.opened();
    }

private:
    mutable OpenGate m_gate;
};

class WorkspaceCatalogTest : public ::testing::Test {
protected:
    QTemporaryDir temporary;
    fs::path folder = fs::path(temporary.path().toStdString()) / "shop";

    WorkspaceCatalogTest() { fs::create_directories(folder); }

    std::string failureOf(const std::function<void()> &action) const
    {
        try {
            action();
        } catch (const std::exception &error) {
            return error.what();
        }
        return "no failure";
    }
};

TEST_F(WorkspaceCatalogTest, ABareFolderGivesAnEmptySnapshot)
{
    EXPECT_EQ(WorkspaceCatalog::read(folder), WorkspaceSnapshot());
}

TEST_F(WorkspaceCatalogTest, ReadsSettingsReadmeAndTheManagedBlocks)
{
    writeTestFile(folder / ".quorl" / "project.json", R"({"name": "Shop", "quorl": {"colour": "#abc"}})");
    writeTestFile(folder / "readme.md", "# Shop\n\xff bytes\n");
    writeTestFile(folder / "CLAUDE.md", "Mine.\n<!-- quorl:foundation v12 -->\nfirst\n<!-- /quorl:foundation -->\n"
                                        "between\n<!--quorl:skills-->second<!-- /quorl:skills -->\n"
                                        "<!-- quorl:other -->never closed<!-- /quorl:else -->\n"
                                        "<!-- quorl:Loud -->caps<!-- /quorl:Loud -->\n");
    const WorkspaceSnapshot snapshot = WorkspaceCatalog::read(folder);
    EXPECT_EQ(snapshot.settings.at("name"), JSONValue("Shop"));
    EXPECT_EQ(snapshot.settings.size(), 2u);
    EXPECT_EQ(snapshot.readme, "# Shop\n\xef\xbf\xbd bytes\n");
    EXPECT_EQ(snapshot.managedClaude, "<!-- quorl:foundation v12 -->\nfirst\n<!-- /quorl:foundation -->\n\n"
                                      "<!--quorl:skills-->second<!-- /quorl:skills -->");
    EXPECT_TRUE(snapshot.issues.empty());
    EXPECT_EQ(snapshot.branch, std::nullopt);
}

// A CLAUDE.md of nothing but openings held the catalog's read for minutes,
// and the Patterns, Principles and Search pages with it.
TEST_F(WorkspaceCatalogTest, ReadsTheManagedBlocksAmongOpeningsWithoutEndsInOnePass)
{
    std::string claude;
    while (claude.size() < 2'000'000)
        claude += "<!-- quorl:a -->";
    writeTestFile(folder / "CLAUDE.md", claude + "<!-- quorl:b -->kept<!-- /quorl:b -->");
    EXPECT_EQ(WorkspaceCatalog::read(folder).managedClaude, "<!-- quorl:b -->kept<!-- /quorl:b -->");
}

TEST_F(WorkspaceCatalogTest, ListsPatternsThenPrinciplesAndSaysWhichLibraryFailed)
{
    writeTestFile(folder / ".quorl/patterns/errors.md",
                  "---\nname: Errors\nmatchCriteria: {globs: [\"src/**\"]}\n---\nBody\n");
    writeTestFile(folder / ".quorl/patterns/api.md", "---\nname: Api\n---\nBody\n");
    writeTestFile(folder / "docs/plain.md", "---\nname: Plain words\n---\nBody\n");
    writeTestFile(folder / "docs/broken.md", "---\nname: [\n---\n");
    writeTestFile(folder / "CLAUDE.md", std::string(2'097'153, 'x'));
    WorkspaceSnapshot snapshot = WorkspaceCatalog::read(folder);
    std::vector<std::string> names;
    for (const GovernanceItem &item : snapshot.governanceItems)
        names.push_back(std::string(governanceKindRawValue(item.kind)) + " " + item.name);
    EXPECT_EQ(names, (std::vector<std::string>{"patterns Api", "patterns Errors", "principles Plain words"}));
    ASSERT_EQ(snapshot.issues.size(), 2u);
    EXPECT_TRUE(snapshot.issues[0].starts_with("broken.md: ")) << snapshot.issues[0];
    EXPECT_EQ(snapshot.issues[1], "CLAUDE.md: Expected a regular file smaller than 2 MB.");

    writeTestFile(folder / ".quorl/project.json", R"({"patternsDirectory": "../elsewhere"})");
    snapshot = WorkspaceCatalog::read(folder);
    ASSERT_FALSE(snapshot.issues.empty());
    EXPECT_EQ(snapshot.issues[0], "patterns: This library points outside the project. The native preview currently "
                                  "supports libraries inside the project folder.");
    EXPECT_EQ(snapshot.governanceItems.size(), 1u);
}

TEST_F(WorkspaceCatalogTest, DocumentsOfBothLibrariesFollowAFileBrowsersOrder)
{
    writeTestFile(folder / ".quorl/patterns/item10.md", "---\nname: item 10\nversion: 3\n---\nTen\n");
    writeTestFile(folder / ".quorl/patterns/item2.md", "---\nname: Item 2\n---\nTwo\n");
    writeTestFile(folder / ".quorl/patterns/shared.md", "---\nname: Shared\ndescription: From patterns\n---\nP\n");
    writeTestFile(folder / "docs/shared.md", "---\nname: Shared\n---\nQ\n");
    writeTestFile(folder / "docs/alpha.md", "---\nname: alpha\n---\nA\n");
    const WorkspaceSnapshot snapshot = WorkspaceCatalog::read(folder);
    using Kind = WorkspaceDocument::Kind;
    std::vector<std::pair<std::string, Kind>> listed;
    for (const WorkspaceDocument &document : snapshot.documents)
        listed.emplace_back(document.name, document.kind);
    EXPECT_EQ(listed, (std::vector<std::pair<std::string, Kind>>{{"alpha", Kind::principle},
                                                                 {"Item 2", Kind::pattern},
                                                                 {"item 10", Kind::pattern},
                                                                 {"Shared", Kind::pattern},
                                                                 {"Shared", Kind::principle}}));
    EXPECT_EQ(snapshot.documents[2].metadata, "Version 3");
    EXPECT_EQ(snapshot.documents[3].summary, "From patterns");
    EXPECT_EQ(snapshot.documentsOf(Kind::principle).size(), 2u);
    EXPECT_EQ(snapshot.documentsOf(Kind::pattern).front().name, "Item 2");
    EXPECT_EQ(WorkspaceDocument::kindText(Kind::principle), "Principle");
}

TEST(WorkspaceDocumentSearch, MatchesNameSummaryContentOrFileNameCaseAndAccentsAside)
{
    const WorkspaceDocument document{"/p/.quorl/patterns/error-handling.md", "Résumé rules", WorkspaceDocument::Kind::pattern,
                                     "How to fail", "Log the cause.", "Version 1"};
    struct Case {
        const char *search;
        bool matches;
    };
    for (const Case &testCase : std::initializer_list<Case>{{"", true},
                                                           {"resume", true},
                                                           {"RULES", true},
                                                           {"fail", true},
                                                           {"the cause", true},
                                                           {"error-handling.md", true},
                                                           {" rules ", false},
                                                           {"patterns", false},
                                                           {"Version", false}})
        EXPECT_EQ(document.matches(testCase.search), testCase.matches) << testCase.search;
}

TEST(PatternSyncCountsTest, CountsWaitingUpdatesAndLocalChangesOfPatternsOnly)
{
    const auto item = [](GovernanceKind kind, std::optional<std::string> registryID, std::int64_t version,
                         bool changedHere) {
        GovernanceItem made;
        made.kind = kind;
        made.name = "Pattern";
        made.content = "Body";
        made.version = version;
        made.registryID = std::move(registryID);
        if (changedHere)
            made.lastSyncedHash = RegistryPattern::hash("Older body");
        return made;
    };
    const auto copy = [](std::string id, long long version) {
        RegistryPattern pattern;
        pattern.id = std::move(id);
        pattern.version = version;
        pattern.contentHash = RegistryPattern::hash("Newer body");
        return pattern;
    };
    const std::vector<GovernanceItem> items{
        item(GovernanceKind::patterns, std::nullopt, 1, false),   // not published
        item(GovernanceKind::patterns, "r-update", 1, false),     // newer copy waiting
        item(GovernanceKind::patterns, "r-conflict", 1, true),    // newer copy and changed here
        item(GovernanceKind::patterns, "r-gone", 2, true),        // changed here, copy not fetched
        item(GovernanceKind::principles, "r-principle", 1, true), // never counted
    };
    const std::map<std::string, RegistryPattern> remote{{"r-update", copy("r-update", 2)},
                                                        {"r-conflict", copy("r-conflict", 4)},
                                                        {"r-principle", copy("r-principle", 2)}};
    EXPECT_EQ(PatternSyncCounts::count(items, remote), (PatternSyncCounts{2, 1}));
    // Without registry patterns nothing waits; a change here still counts.
    EXPECT_EQ(PatternSyncCounts::count(items, {}), (PatternSyncCounts{0, 2}));
    EXPECT_EQ(PatternSyncCounts::count({}, remote), PatternSyncCounts());
}

TEST_F(WorkspaceCatalogTest, TheSnapshotCountsItsPatternsAgainstTheRegistry)
{
    writeTestFile(folder / ".quorl/patterns/linked.md", "---\nname: Linked\nregistryId: r-1\nversion: 1\n---\nBody\n");
    writeTestFile(folder / "docs/linked.md", "---\nname: Linked principle\nregistryId: r-1\nversion: 1\n---\nBody\n");
    RegistryPattern newer;
    newer.id = "r-1";
    newer.version = 2;
    newer.contentHash = RegistryPattern::hash("Newer");
    EXPECT_EQ(WorkspaceCatalog::read(folder, {{"r-1", newer}}).patternSync, (PatternSyncCounts{1, 0}));
    EXPECT_EQ(WorkspaceCatalog::read(folder).patternSync, PatternSyncCounts());

    GatedGit git;
    git.let(folder);
    WorkspaceCatalogModel model(git, [newer] { return std::map<std::string, RegistryPattern>{{"r-1", newer}}; });
    testing::runTask(model.load(folder));
    EXPECT_EQ(model.snapshot().patternSync, (PatternSyncCounts{1, 0}));
    EXPECT_EQ(model.snapshot().patternSync.help(int(model.snapshot().documentsOf(WorkspaceDocument::Kind::pattern).size())),
              "1 pattern \u00b7 1 update available");
}

TEST(PatternSyncCountsTest, HelpSaysTheTotalThenWhatWaits)
{
    struct Case {
        int total;
        PatternSyncCounts counts;
        const char *help;
    };
    for (const Case &testCase : std::initializer_list<Case>{
             {1, {}, "1 pattern"},
             {0, {}, "0 patterns"},
             {5, {2, 1}, "5 patterns \u00b7 2 updates available \u00b7 1 with local changes"},
             {3, {1, 0}, "3 patterns \u00b7 1 update available"},
             {3, {0, 3}, "3 patterns \u00b7 3 with local changes"},
         })
        EXPECT_EQ(testCase.counts.help(testCase.total), testCase.help) << testCase.total;
}

TEST_F(WorkspaceCatalogTest, ReadsFilesOfAtMostTwoMebibytesInsideTheProject)
{
    const fs::path root = fs::canonical(folder);
    writeTestFile(folder / "README.md", std::string(WorkspaceCatalog::fileLimit, 'x'));
    EXPECT_EQ(WorkspaceCatalog::read(folder).readme->size(), WorkspaceCatalog::fileLimit);
    writeTestFile(folder / "README.md", std::string(WorkspaceCatalog::fileLimit + 1, 'x'));
    EXPECT_EQ(WorkspaceCatalog::read(folder).issues,
              std::vector<std::string>{"Readme: Expected a regular file smaller than 2 MB."});

    const fs::path secret = folder.parent_path() / "secret.md";
    writeTestFile(secret, "<!-- quorl:x -->out<!-- /quorl:x -->");
    fs::create_symlink(secret, folder / "CLAUDE.md");
    EXPECT_EQ(WorkspaceCatalog::read(folder).issues.back(), "CLAUDE.md: This path is outside the selected project.");
    // A sibling whose name starts like the project is outside it too.
    writeTestFile(folder.string() + "-other/file.md", "x");
    EXPECT_EQ(failureOf([&] { WorkspaceCatalog::readFile(folder.string() + "-other/file.md", root); }),
              "This path is outside the selected project.");
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(failureOf([&] { WorkspaceCatalog::readFile(folder / "pipe", root); }),
              "Expected a regular file smaller than 2 MB.");
}

TEST_F(WorkspaceCatalogTest, ASettingsFileThatIsNotAnObjectFailsTheWholeLoad)
{
    writeTestFile(folder / ".quorl" / "project.json", "[1, 2]");
    writeTestFile(folder / "README.md", "# Shop\n");
    EXPECT_NE(failureOf([&] { WorkspaceCatalog::read(folder); }), "no failure");
    GatedGit git;
    WorkspaceCatalogModel model(git);
    testing::runTask(model.load(folder));
    EXPECT_EQ(model.snapshot().issues.size(), 1u);
    EXPECT_EQ(model.snapshot().readme, std::nullopt);
    EXPECT_FALSE(model.loading());
}

TEST_F(WorkspaceCatalogTest, TheNewestLoadWinsAndAnotherFolderClearsAtOnce)
{
    const fs::path other = fs::path(temporary.path().toStdString()) / "other";
    writeTestFile(folder / "README.md", "shop");
    writeTestFile(other / "README.md", "other");
    GatedGit git;
    WorkspaceCatalogModel model(git);
    git.let(folder);
    testing::runTask(model.load(folder));
    EXPECT_EQ(model.snapshot().readme, "shop");
    EXPECT_EQ(model.snapshot().branch, "main-shop");
    EXPECT_EQ(model.snapshot().gitChanges, 1);

    // The same folder again keeps the last snapshot on show meanwhile.
    git.open.clear();
    auto again = model.load(folder);
    EXPECT_TRUE(model.loading());
    EXPECT_EQ(model.snapshot().readme, "shop");
    // Another folder clears it at once; the first load finishing later is
    // dropped.
    auto switched = model.load(other);
    EXPECT_EQ(model.snapshot(), WorkspaceSnapshot());
    git.let(other);
    testing::runTask(std::move(switched));
    EXPECT_EQ(model.snapshot().readme, "other");
    EXPECT_FALSE(model.loading());
    git.let(folder);
    testing::runTask(std::move(again));
    EXPECT_EQ(model.snapshot().readme, "other");

    // No folder supersedes a load under way.
    git.open.clear();
    auto pending = model.load(folder);
    testing::runTask(model.load(std::nullopt));
    git.let(folder);
    testing::runTask(std::move(pending));
    EXPECT_EQ(model.snapshot(), WorkspaceSnapshot());
    EXPECT_FALSE(model.loading());
}

// The window closes while its folder is read, or while git is asked about
// it; the load then ends without publishing into the gone model.
TEST_F(WorkspaceCatalogTest, ALoadWhoseModelWentMeanwhileEndsTouchingNothing)
{
    for (const bool askingGit : {false, true}) {
        SCOPED_TRACE(askingGit ? "while git is asked" : "while the folder is read");
        GatedGit git;
        auto model = std::make_unique<WorkspaceCatalogModel>(git);
        auto loading = model->load(folder);
        if (askingGit)
            ASSERT_TRUE(testing::waitUntil([&] { return git.asked.contains(folder.string()); }));
        model.reset();
        git.let(folder);
        testing::runTask(std::move(loading));
        EXPECT_EQ(git.asked.size(), askingGit ? 1u : 0u);
    }
}

TEST_F(WorkspaceCatalogTest, GitCountsChangedPathsAndSaysNothingOutsideARepository)
{
    testing::ManualClock clock;
    ConversationGit git(clock);
    WorkspaceCatalogModel model(git);
    testing::runTask(model.load(folder));
    EXPECT_EQ(model.snapshot().gitChanges, std::nullopt);
    EXPECT_EQ(model.snapshot().branch, std::nullopt);
    EXPECT_TRUE(model.snapshot().issues.empty());

    testing::setUpGit(folder, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("trunk")});
    writeTestFile(folder / "a.txt", "a");
    writeTestFile(folder / "b.txt", "b");
    testing::runTask(model.load(folder));
    EXPECT_EQ(model.snapshot().branch, "trunk");
    EXPECT_EQ(model.snapshot().gitChanges, 2);
}

} // namespace
} // namespace quorl

#include "workspace_catalog_test.moc"
