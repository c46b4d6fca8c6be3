#include "core/files/file_access.h"
#include "core/quorl_error.h"
#include "project/setup_checks.h"
#include "record/operations/setup_finding_operations.h"
#include "record/record_test_support.h"
#include "record/releases/deployment.h"
#include "record/setup/finding.h"
#include "record/setup/project_test.h"
#include "record/setup/scope.h"
#include "record/setup/surface.h"
#include "support/failure_of.h"
#include "support/run_task.h"

#include <fstream>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::runTask;

class SetupChecksTest : public testing::StoreFixture {
public:
    std::size_t documents = 0;
    std::optional<std::int64_t> registry;
    std::optional<Date> proven;

    void write(const std::string &file, const std::string &text) const
    {
        fs::create_directories((projectRoot / file).parent_path());
        std::ofstream(projectRoot / file, std::ios::binary) << text;
    }
    void settings(const std::string &json) const { write(".quorl/project.json", json); }

    template<typename T>
    T insert(T record)
    {
        return runTask(store->insert(std::move(record)));
    }
    void addTest(const std::string &name, TestStatus status)
    {
        insert(ProjectTest(name, "unit", "make " + name, "It works.", status, std::nullopt, std::nullopt, std::nullopt,
                           std::nullopt, std::nullopt));
    }
    void removeScope(const QUuid &id) { runTask(store->remove<Scope>(id)); }
    void prove() { proven = clock.now(); }
    void addDeployment(const std::string &name, std::int64_t position, std::optional<std::string> smoke)
    {
        insert(Deployment(name, position, "deploy " + name, std::move(smoke)));
    }

    SetupChecks::Context context() const
    {
        SetupChecks::Context context;
        context.project = projectRoot;
        context.registryPatterns = registry;
        const std::size_t count = documents;
        context.readableDocuments = [count]() -> QCoro::Task<std::size_t> { co_return count; };
        const std::optional<Date> at = proven;
        context.isolationProven = [at]() -> QCoro::Task<std::optional<Date>> { co_return at; };
        return context;
    }

    std::optional<std::string> gap(SetupPart part) { return runTask(SetupChecks::gap(part, store, context())); }
    std::vector<Finding> run(std::set<SetupPart> requested = {})
    {
        return runTask(SetupChecks::run(store, context(), std::move(requested)));
    }
    std::vector<Finding> unsettled()
    {
        return runTask(store->perform([](StoreSession &session) { return setupFindings(session); }));
    }
};

struct Unsettled {
    SetupPart part;
    std::string why;
    std::string where;
    bool operator==(const Unsettled &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Unsettled &finding)
{
    return out << rawValue(finding.part) << ": " << finding.why << " @ " << finding.where;
}

std::vector<Unsettled> summary(const std::vector<Finding> &findings)
{
    std::vector<Unsettled> result;
    for (const Finding &finding : findings) {
        EXPECT_EQ(finding.what, title(*finding.part));
        result.push_back({*finding.part, finding.why, finding.where});
    }
    return result;
}

TEST_F(SetupChecksTest, FreshProjectRecordsAGapForEveryPartCheckedOnEveryRun)
{
    const std::vector<Unsettled> expected{
        {SetupPart::readme, "README.md is missing", "readme"},
        {SetupPart::patterns, "None", ".quorl · docs"},
        {SetupPart::scopes, "None", "settings"},
        {SetupPart::tests, "None", "tests"},
        {SetupPart::surfaces, "None", "surfaces"},
        {SetupPart::environments, "Worktree directory missing · setup command missing · isolation not proven",
         "environments"},
    };
    EXPECT_EQ(summary(run()), expected);
    EXPECT_EQ(summary(unsettled()), expected);
}

struct GapCase {
    const char *name;
    SetupPart part;
    std::function<void(SetupChecksTest &)> arrange;
    std::optional<std::string> gap;
};

void PrintTo(const GapCase &gapCase, std::ostream *out)
{
    *out << gapCase.name;
}

class SetupGaps : public SetupChecksTest, public ::testing::WithParamInterface<GapCase> {};

TEST_P(SetupGaps, NameWhatIsMissing)
{
    GetParam().arrange(*this);
    EXPECT_EQ(gap(GetParam().part), GetParam().gap);
    const auto gaps = runTask(SetupChecks::gaps(GetParam().part, store, context()));
    if (GetParam().gap)
        EXPECT_EQ(gaps, (std::vector<SetupChecks::Gap>{{std::string(title(GetParam().part)), *GetParam().gap}}));
    else
        EXPECT_TRUE(gaps.empty());
}

void nothing(SetupChecksTest &) {}

const std::string bothSet = R"({"worktreeDirectory": "../trees", "quorl": {"setupCommand": "make setup"}})";

INSTANTIATE_TEST_SUITE_P(
    Parts, SetupGaps,
    ::testing::Values(
        GapCase{"ReadmeMissing", SetupPart::readme, nothing, "README.md is missing"},
        GapCase{"ReadmeOnlyTitle", SetupPart::readme,
                [](SetupChecksTest &test) { test.write("README.md", "# Tool\n\n[![ci](b.svg)](c)\n"); },
                "README.md says nothing beyond its title"},
        GapCase{"ReadmeWithProse", SetupPart::readme,
                [](SetupChecksTest &test) { test.write("readme.md", "# Tool\n\nIt plans the week.\n"); },
                std::nullopt},
        GapCase{"PatternsNoneWithoutRegistry", SetupPart::patterns, nothing, "None"},
        GapCase{"PatternsNoneWithEmptyRegistry", SetupPart::patterns,
                [](SetupChecksTest &test) { test.registry = 0; }, "None"},
        GapCase{"PatternsInRegistry", SetupPart::patterns, [](SetupChecksTest &test) { test.registry = 3; },
                "None · 3 in your registry"},
        GapCase{"PatternsPresent", SetupPart::patterns,
                [](SetupChecksTest &test) {
                    test.documents = 1;
                    test.registry = 3;
                },
                std::nullopt},
        GapCase{"ScopesNone", SetupPart::scopes, nothing, "None"},
        GapCase{"ScopesDeletedOnly", SetupPart::scopes,
                [](SetupChecksTest &test) {
                    const Scope scope = test.insert(Scope("App", ScopeKind::app));
                    test.removeScope(scope.id);
                },
                "None"},
        GapCase{"ScopesPresent", SetupPart::scopes,
                [](SetupChecksTest &test) { test.insert(Scope("App", ScopeKind::app)); }, std::nullopt},
        GapCase{"TestsNone", SetupPart::tests, nothing, "None"},
        GapCase{"TestsOnlyDiscovered", SetupPart::tests,
                [](SetupChecksTest &test) {
                    test.addTest("a", TestStatus::discovered);
                    test.addTest("b", TestStatus::discovered);
                    test.addTest("c", TestStatus::retired);
                },
                "2 discovered, 0 approved · no release gate"},
        GapCase{"TestsOnlyRetired", SetupPart::tests,
                [](SetupChecksTest &test) { test.addTest("c", TestStatus::retired); }, "None"},
        GapCase{"TestsApprovedWithoutDeployments", SetupPart::tests,
                [](SetupChecksTest &test) { test.addTest("a", TestStatus::approved); }, std::nullopt},
        GapCase{"TestsWithDevelopmentDeployment", SetupPart::tests,
                [](SetupChecksTest &test) {
                    test.addTest("a", TestStatus::approved);
                    test.addDeployment("Development", 1, std::nullopt);
                },
                "\u2018Development\u2019 has no smoke command \u00b7 \u2018Development\u2019 is likely a surface, not a "
                "deployment"},
        GapCase{"TestsFirstDeploymentWithoutSmoke", SetupPart::tests,
                [](SetupChecksTest &test) {
                    test.addTest("a", TestStatus::approved);
                    test.addDeployment("Beta", 3, std::nullopt);
                    test.addDeployment("Production", 1, "curl -f prod");
                    test.addDeployment("Staging", 2, std::nullopt);
                },
                "\u2018Staging\u2019 has no smoke command"},
        GapCase{"SurfacesNone", SetupPart::surfaces, nothing, "None"},
        GapCase{"SurfacesPresent", SetupPart::surfaces,
                [](SetupChecksTest &test) {
                    test.insert(Surface("Web", SurfaceKind::browser, "http://localhost:3000", 1, std::nullopt,
                                        std::nullopt, false, std::nullopt, std::nullopt));
                },
                std::nullopt},
        GapCase{"EnvironmentsAllMissing", SetupPart::environments, nothing,
                "Worktree directory missing · setup command missing · isolation not proven"},
        GapCase{"EnvironmentsOnlyWorktree", SetupPart::environments,
                [](SetupChecksTest &test) { test.settings(R"({"worktreeDirectory": "../trees"})"); },
                "Setup command missing · isolation not proven"},
        GapCase{"EnvironmentsNotProven", SetupPart::environments,
                [](SetupChecksTest &test) { test.settings(bothSet); }, "Isolation not proven"},
        GapCase{"EnvironmentsSet", SetupPart::environments,
                [](SetupChecksTest &test) {
                    test.settings(bothSet);
                    test.prove();
                },
                std::nullopt},
        GapCase{"ScansNeverSet", SetupPart::scans, nothing, "Not set · where errors and logs come from"},
        GapCase{"QueueWithoutTonight", SetupPart::queue, nothing, "Tonight's time not set"},
        GapCase{"QueueWithTonight", SetupPart::queue,
                [](SetupChecksTest &test) { test.settings(R"({"quorl": {"tonightAt": "22:00"}})"); }, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SetupChecksTest, ClosedGapsAreMarkedDone)
{
    run();
    write("README.md", "# Tool\n\nIt plans the week.\n");
    documents = 2;
    insert(Scope("App", ScopeKind::app));
    const std::vector<Unsettled> left{
        {SetupPart::tests, "None", "tests"},
        {SetupPart::surfaces, "None", "surfaces"},
        {SetupPart::environments, "Worktree directory missing · setup command missing · isolation not proven",
         "environments"},
    };
    EXPECT_EQ(summary(run()), left);
    const auto done = runTask(store->perform([](StoreSession &session) {
        std::vector<SetupPart> parts;
        for (const Finding &finding : session.list<Finding>())
            if (finding.status == FindingStatus::done)
                parts.push_back(*finding.part);
        return parts;
    }));
    EXPECT_EQ(done, (std::vector<SetupPart>{SetupPart::readme, SetupPart::patterns, SetupPart::scopes}));
}

TEST_F(SetupChecksTest, ScansAndQueueAreCheckedWhileAskedForOrOpen)
{
    auto parts = [](const std::vector<Finding> &findings) {
        std::set<SetupPart> result;
        for (const Finding &finding : findings)
            result.insert(*finding.part);
        return result;
    };
    EXPECT_FALSE(parts(run()).contains(SetupPart::scans));
    EXPECT_TRUE(parts(run({SetupPart::scans, SetupPart::queue})).contains(SetupPart::scans));
    // Still checked without being asked: the queue gap closes on its own.
    settings(R"({"quorl": {"tonightAt": "22:00"}})");
    const auto kept = parts(run());
    EXPECT_TRUE(kept.contains(SetupPart::scans));
    EXPECT_FALSE(kept.contains(SetupPart::queue));
    runTask(store->perform([](StoreSession &session) {
        return dismissSetup(session, SetupPart::scans, "Not set · where errors and logs come from");
    }));
    EXPECT_FALSE(parts(run()).contains(SetupPart::scans));
}

TEST_F(SetupChecksTest, WithoutALibraryThePatternsPartIsLeftAlone)
{
    run();
    SetupChecks::Context blind = context();
    blind.readableDocuments = nullptr;
    EXPECT_FALSE(SetupChecks::canCheck(SetupPart::patterns, blind));
    const auto findings = runTask(SetupChecks::run(store, blind, {}));
    EXPECT_EQ(summary(findings).at(1), (Unsettled{SetupPart::patterns, "None", ".quorl · docs"}));
    EXPECT_EQ(testing::failureOf([&] { runTask(SetupChecks::gap(SetupPart::patterns, store, blind)); }),
              "The project's patterns and principles could not be counted, so that part of its setup was not "
              "checked.");
}

TEST_F(SetupChecksTest, AFailureEndsTheRunAndKeepsWhatWasRecorded)
{
    settings("{ not json");
    EXPECT_THROW(run(), QuorlError);
    std::vector<SetupPart> recorded;
    for (const Unsettled &finding : summary(unsettled()))
        recorded.push_back(finding.part);
    EXPECT_EQ(recorded, (std::vector<SetupPart>{SetupPart::readme, SetupPart::patterns, SetupPart::scopes,
                                                SetupPart::tests, SetupPart::surfaces}));
}

TEST_F(SetupChecksTest, RemovesStaleRowsFirst)
{
    runTask(store->perform([](StoreSession &session) {
        return noteSetupGap(session, SetupPart::queue, "Nightly window", "Old wording", std::nullopt);
    }));
    for (const Finding &finding : run())
        EXPECT_NE(finding.what, "Nightly window");
}

} // namespace
} // namespace quorl
