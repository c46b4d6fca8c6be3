#include "app/agents/connection_start.h"
#include "app/lifecycle_hooks.h"
#include "app/model/app_shared.h"
#include "app/setup_checks_run.h"
#include "app_model_fixture.h"
#include "core/quorl_error.h"
#include "governance/governance_library.h"
#include "platform/browsers/browser_opener.h"
#include "platform/secrets/secret_store.h"
#include "project/project_queue_settings.h"
#include "project/project_readme.h"
#include "record/project_store.h"
#include "record/setup/finding.h"
#include "registry/registry_http.h"
#include "registry/shared_registry.h"
#include "support/failure_of.h"
#include "support/refused_opening.h"
#include "support/run_task.h"
#include "support/wait_until.h"

#include <QCoro/QCoroSignal>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::runTask;
using testing::waitUntil;

// A library of so many readable documents of each kind.
class CountedLibrary final : public GovernanceLibrary {
public:
    explicit CountedLibrary(std::size_t count) : m_count(count) {}
    QCoro::Task<GovernanceListing> list(fs::path project, GovernanceKind kind) override
    {
        GovernanceListing listing;
        for (std::size_t index = 0; index < m_count; ++index)
            listing.items.push_back({.url = project / "doc.md", .kind = kind, .name = "Doc"});
        co_return listing;
    }
    QCoro::Task<GovernanceCovering> covering(fs::path, std::vector<std::string>,
                                            std::vector<std::vector<std::string>>) override
    {
        co_return GovernanceCovering{};
    }

private:
    std::size_t m_count;
};

// Runs the real setup checks; each run may first wait for the test to
// open its gate.
class SetupEngine final : public EngineHooks {
public:
    struct Shared {
        bool gated = false;
        std::shared_ptr<GovernanceLibrary> governance;
        std::vector<std::set<SetupPart>> begun;
        std::vector<std::shared_ptr<ConnectionStart>> gates;
        int ended = 0;
    };

    SetupEngine(AppModel &model, std::shared_ptr<Shared> shared)
        : m_model(&model), m_store(model.record()), m_project(*model.project()), m_shared(std::move(shared))
    {
    }

    QCoro::Task<JSONValue> call(AgentToolCall) override { co_return JSONValue(); }
    void start() override {}
    void stop() override {}
    std::size_t runningGateTasks() const override { return 0; }
    std::size_t runningSurfaceTasks() const override { return 0; }
    void recordTokens(const TokenCount &, const QUuid &, Date) override {}
    QCoro::Task<std::vector<Finding>> runSetupChecks(std::set<SetupPart> requested) override
    {
        return running(m_model, m_store, m_project, m_shared, std::move(requested));
    }

private:
    static QCoro::Task<std::vector<Finding>> running(QPointer<AppModel> model, std::shared_ptr<ProjectStore> store,
                                                     fs::path project, std::shared_ptr<Shared> shared,
                                                     std::set<SetupPart> requested)
    {
        shared->begun.push_back(requested);
        auto gate = std::make_shared<ConnectionStart>();
        shared->gates.push_back(gate);
        if (shared->gated)
            co_await qCoro(gate.get(), &ConnectionStart::done);
        auto checks = quorl::runSetupChecks(model, store, project, shared->governance, requested);
        std::vector<Finding> findings = co_await std::move(checks);
        ++shared->ended;
        co_return findings;
    }

    QPointer<AppModel> m_model;
    std::shared_ptr<ProjectStore> m_store;
    fs::path m_project;
    std::shared_ptr<Shared> m_shared;
};

class SetupWiring final : public LifecycleWiring {
public:
    std::shared_ptr<SetupEngine::Shared> shared = std::make_shared<SetupEngine::Shared>();

    std::shared_ptr<EngineHooks> makeEngine(AppModel &model) override
    {
        return std::make_unique<SetupEngine>(model, shared);
    }
    std::shared_ptr<QueueHooks> makeQueue(AppModel &, EngineHooks &) override { return nullptr; }
};

// The registry's browser, which the setup checks never open.
class SetupRefreshBrowser final : public BrowserDesktop {
public:
    void openWithDefault(const QUrl &, QObject &caller, DesktopOpenFailed failed) override
    {
        testing::refuseOpening(caller, std::move(failed));
    }
    void alert(const BrowserOpenFailure &) override {}
};

class ProjectSetupRefresh : public ::testing::Test, protected testing::AppModelFixture {
protected:
    SetupWiring wiring;
    fs::path project = makeProject("site");
    std::unique_ptr<AppModel> root;

    AppModel &open(std::optional<int> registryPatterns = std::nullopt)
    {
        return openCounting([registryPatterns]() -> QCoro::Task<std::optional<int>> { co_return registryPatterns; });
    }

    AppModel &openCounting(AppShared::PatternCount count)
    {
        auto withWiring = std::make_shared<AppServices>(*services());
        withWiring->lifecycle = &wiring;
        withWiring->patternCount = std::move(count);
        root = std::make_unique<AppModel>(codex, claude, withWiring, state, true, true, true, std::nullopt);
        return *root->openSession(project);
    }

    std::vector<SetupPart> publishedParts(const AppModel &session) const
    {
        std::vector<SetupPart> parts;
        for (const Finding &finding : session.projectSetup().findings)
            parts.push_back(*finding.part);
        return parts;
    }
};

TEST_F(ProjectSetupRefresh, OpeningPublishesTheReadmeExcerptAndTheFindingsOfTheRecord)
{
    const std::string readme = "# Site\n\nThe site sells bread.\n";
    write(project / "README.md", readme);
    wiring.shared->governance = std::make_shared<CountedLibrary>(0);
    AppModel &session = open(3);
    // Behind the opening's own refresh, so both have ended.
    runTask(session.refreshProjectSetup());
    EXPECT_EQ(wiring.shared->begun, (std::vector<std::set<SetupPart>>{{}, {}}));
    EXPECT_EQ(session.projectSetup().projectText, ProjectReadme::quote(readme));
    EXPECT_EQ(publishedParts(session), (std::vector<SetupPart>{SetupPart::patterns, SetupPart::scopes,
                                                               SetupPart::tests, SetupPart::surfaces,
                                                               SetupPart::environments}));
    EXPECT_EQ(session.projectSetup().findings.front().why, "None · 3 in your registry");
    EXPECT_EQ(session.projectSetup().findings.back().why,
              "Worktree directory missing · setup command missing · isolation not proven");

    write(project / ".quorl" / "project.json",
          R"({"name": "Site", "worktreeDirectory": "../trees", "quorl": {"setupCommand": "make"}})");
    runTask(session.record()->insert(Finding(FindingKind::cleanup, "Isolation proven", "Two environments ran apart.",
                                             "environments", std::nullopt, FindingStatus::done, clock.now())));
    wiring.shared->governance = std::make_shared<CountedLibrary>(1);
    runTask(session.refreshProjectSetup());
    EXPECT_EQ(publishedParts(session), (std::vector<SetupPart>{SetupPart::scopes, SetupPart::tests,
                                                               SetupPart::surfaces}));
}

// A README past the size Quorl reads is no fault of the setup: its
// beginning says what the project is, and the agents are told to read on.
TEST_F(ProjectSetupRefresh, AReadmeLongerThanIsReadIsLookedAtByItsBeginning)
{
    std::string readme = "# Site\n\nThe site sells bread.\n";
    while (readme.size() <= ProjectReadme::sizeLimit)
        readme += "Every loaf is baked at dawn and sold by noon.\n";
    write(project / "README.md", readme);
    wiring.shared->governance = std::make_shared<CountedLibrary>(0);
    AppModel &session = open();
    runTask(session.refreshProjectSetup());
    EXPECT_EQ(session.issue(), std::nullopt);
    const std::optional<std::string> excerpt = session.projectSetup().projectText;
    ASSERT_TRUE(excerpt);
    EXPECT_TRUE(excerpt->starts_with("# Site\n\nThe site sells bread.")) << excerpt->substr(0, 80);
    EXPECT_TRUE(excerpt->ends_with(ProjectReadme::continues));
    EXPECT_EQ(publishedParts(session), (std::vector<SetupPart>{SetupPart::patterns, SetupPart::scopes,
                                                               SetupPart::tests, SetupPart::surfaces,
                                                               SetupPart::environments}));
    EXPECT_NE(read(project / "CLAUDE.md").find("read it first."), std::string::npos);
}

TEST_F(ProjectSetupRefresh, ABuildWithoutTheRegistryConfigurationCountsNoRegistryPatterns)
{
    // What the program gives the setup checks when it ships no registry
    // configuration: no count to ask, so the finding names none.
    SetupRefreshBrowser browser;
    SharedRegistry registry({clock, browser, nullptr, SharedRegistry::shipped(project / "no-resources"),
                             []() -> std::unique_ptr<SecretStore> { throw QuorlError("No secret store is asked for."); },
                             project / "journal", nullptr, RegistryHTTP()});
    wiring.shared->governance = std::make_shared<CountedLibrary>(0);
    AppModel &session = openCounting(registry.patternCount());
    runTask(session.refreshProjectSetup());
    const auto &findings = session.projectSetup().findings;
    const auto patterns = std::find_if(findings.begin(), findings.end(),
                                       [](const Finding &finding) { return finding.part == SetupPart::patterns; });
    ASSERT_NE(patterns, findings.end());
    EXPECT_EQ(patterns->why, "None");
}

TEST_F(ProjectSetupRefresh, EachRefreshWaitsForTheOneBeforeIt)
{
    wiring.shared->gated = true;
    AppModel &session = open();
    // The opening's refresh begins once its read of the settings file has
    // ended off the main thread.
    ASSERT_TRUE(waitUntil([&] { return wiring.shared->begun.size() == 1u; }));
    bool secondEnded = false;
    auto awaiting = [&]() -> QCoro::Task<void> {
        auto refresh = session.refreshProjectSetup(std::set<SetupPart>{SetupPart::scans});
        co_await std::move(refresh);
        secondEnded = true;
    };
    auto second = awaiting();
    [[maybe_unused]] auto third = session.refreshProjectSetup(std::set<SetupPart>{SetupPart::queue});
    QCoreApplication::processEvents();
    EXPECT_EQ(wiring.shared->begun.size(), 1u);

    wiring.shared->gates[0]->finish(nullptr);
    ASSERT_TRUE(waitUntil([&] { return wiring.shared->begun.size() == 2; }));
    EXPECT_EQ(wiring.shared->ended, 1);
    EXPECT_FALSE(secondEnded);
    EXPECT_EQ(wiring.shared->begun.back(), std::set<SetupPart>{SetupPart::scans});

    // Closing drops the refresh that has not begun; the running one ends.
    root->closeSession(session);
    wiring.shared->gates[1]->finish(nullptr);
    ASSERT_TRUE(waitUntil([&] { return secondEnded; }));
    QCoro::waitFor(std::move(third));
    EXPECT_EQ(wiring.shared->begun.size(), 2u);
    EXPECT_EQ(wiring.shared->ended, 2);
    QCoro::waitFor(std::move(second));
}

TEST_F(ProjectSetupRefresh, AFailedRunBecomesTheSessionsIssueAndKeepsThePublishedState)
{
    AppModel &session = open();
    runTask(session.refreshProjectSetup());
    const ProjectSetupState before = session.projectSetup();
    ASSERT_FALSE(before.findings.empty());
    write(project / ".quorl" / "project.json", "{");
    const std::string failure = testing::failureOf([&] { ProjectQueueSettings::load(project); });
    // The knowledge refresh that follows the checks meets the same file, so
    // its sentence replaces theirs: each value the issue held is kept here.
    std::vector<std::optional<std::string>> issues;
    const QMetaObject::Connection watching =
        QObject::connect(&session, &ObservableModel::willChange, &session, [&] { issues.push_back(session.issue()); });
    runTask(session.refreshProjectSetup());
    QObject::disconnect(watching);
    issues.push_back(session.issue());
    EXPECT_NE(std::find(issues.begin(), issues.end(), "The setup checks could not run: " + failure), issues.end());
    // One sentence that names the file and what to do, not the knowledge
    // write's own failure wrapped around the file's.
    EXPECT_EQ(session.issue(), "The project's settings file .quorl/project.json could not be read, so Quorl wrote no "
                               "agent knowledge into this project; mend or remove the file and Quorl writes it at the "
                               "next refresh. Cause: "
                                   + failure);
    EXPECT_EQ(session.projectSetup(), before);
}

TEST_F(ProjectSetupRefresh, WithoutAnEngineTheStateIsEmpty)
{
    root = makeRoot();
    AppModel &session = *root->openSession(project);
    session.setProjectSetup(ProjectSetupState{"# Old", {}});
    // With no checks to await, the refresh is still at work when the call
    // returns: the knowledge files are written away from the main thread.
    auto refresh = session.refreshProjectSetup();
    EXPECT_FALSE(refresh.isReady());
    runTask(std::move(refresh));
    EXPECT_EQ(session.projectSetup(), ProjectSetupState{});
    EXPECT_TRUE(fs::exists(project / ".quorl" / "MANUAL.md"));
}

TEST(ProjectSetupState, RecordTextListsEachFindingWithItsPartAndPlace)
{
    EXPECT_EQ(ProjectSetupState{}.recordText(), "## Setup\n\nEvery part of the project's setup is set.");
    const ProjectSetupState state{
        std::nullopt,
        {Finding(FindingKind::setup, "README", "README.md is missing", "readme", std::nullopt, FindingStatus::open,
                 std::nullopt, SetupPart::readme),
         Finding(FindingKind::setup, "Queue", "Tonight's time not set", "settings", std::nullopt,
                 FindingStatus::proposed, std::nullopt, SetupPart::queue),
         Finding(FindingKind::cleanup, "Old logs", "They pile up", "logs/", std::nullopt, FindingStatus::open)}};
    EXPECT_EQ(state.recordText(), "## Setup still to do\n\n"
                                  "- **README** (`readme`): README.md is missing · set in readme\n"
                                  "- **Queue** (`queue`): Tonight's time not set · set in settings\n"
                                  "- **Old logs** (``): They pile up · set in logs/");
}

TEST_F(ProjectSetupRefresh, OpeningWritesTheAgentKnowledgeIntoTheProject)
{
    wiring.shared->governance = std::make_shared<CountedLibrary>(0);
    AppModel &session = open();
    runTask(session.refreshProjectSetup());
    EXPECT_NE(read(project / "CLAUDE.md").find("quorl:foundation"), std::string::npos);
    EXPECT_TRUE(fs::exists(project / ".claude" / "skills" / "quorl-developer" / "SKILL.md"));
    for (const char *command : {"audit-pattern", "commit-story", "create-pattern", "create-principle", "review-story",
                                "update-coverage"})
        EXPECT_TRUE(fs::exists(project / ".claude" / "commands" / (std::string(command) + ".md"))) << command;
    EXPECT_TRUE(read(project / ".quorl" / "MANUAL.md").starts_with("<!-- quorl-managed manual:"));
    EXPECT_EQ(read(project / ".quorl" / ".gitignore"), "MANUAL.md\nstate/\n*.lock\n");
    EXPECT_EQ(session.issue(), std::nullopt);
}

TEST_F(ProjectSetupRefresh, KnowledgeTheRefreshCouldNotWriteBecomesTheSessionsIssue)
{
    struct Case {
        const char *name;
        std::function<void()> prepare;
        std::string issue;
    };
    const fs::path outside = makeFolder("elsewhere");
    const std::vector<Case> cases{
        {"a skill and a command that are the person's",
         [&] {
             write(project / ".claude" / "skills" / "quorl-retro" / "SKILL.md", "My own retro.\n");
             write(project / ".claude" / "commands" / "commit-story.md", "My own commit.\n");
         },
         "Quorl left files it does not own in place: .claude/commands/commit-story.md"},
        {"a commands folder that leads outside",
         [&] {
             fs::remove_all(project / ".claude" / "commands");
             fs::create_directory_symlink(outside, project / ".claude" / "commands");
         },
         "Quorl could not write its agent knowledge into this project: .claude/commands points outside the "
         "project; Quorl will not write through it."},
    };
    wiring.shared->governance = std::make_shared<CountedLibrary>(0);
    AppModel &session = open();
    runTask(session.refreshProjectSetup());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        runTask(session.refreshProjectSetup());
        EXPECT_EQ(session.issue(), c.issue);
    }
    EXPECT_TRUE(fs::is_empty(outside));
}

} // namespace
} // namespace quorl
