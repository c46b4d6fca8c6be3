#include "lifecycle/models/lean_story.h"
#include "lifecycle/models/lifecycle_clock.h"
#include "lifecycle/models/test_batch_runs.h"
#include "lifecycle/models/tests_snapshot.h"
#include "lifecycle/pages/tests/test_forms.h"
#include "lifecycle/pages/tests/test_popout.h"
#include "lifecycle/pages/tests/tests_page_rules.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

using Tone = TestLast::Tone;

QUuid rulesID(int n)
{
    return QUuid(uint(n), 0, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0);
}

TestFolder rulesFolder(std::string id, std::vector<TestFolder> children = {})
{
    TestFolder folder;
    folder.id = id;
    folder.name = id;
    folder.children = std::move(children);
    return folder;
}

TestRow rulesRow(std::string name, std::string kind = "unit")
{
    TestRow row;
    row.id = QUuid::createUuid();
    row.name = std::move(name);
    row.kind = std::move(kind);
    return row;
}

TEST(TestsPageRulesTest, FoldersOpenByDefaultPerGroupingAndHandToggledSetsStayApart)
{
    TestsPageRules rules;
    const TestFolder web = rulesFolder("A", {rulesFolder("A/F")});
    EXPECT_TRUE(rules.isOpen(web, 0)) << "by app the first level is open";
    EXPECT_FALSE(rules.isOpen(web.children[0], 1));
    rules.toggle(web, false, false);
    EXPECT_FALSE(rules.isOpen(web, 0));
    EXPECT_EQ(rules.toggled[TestGrouping::app], std::set<std::string>{"A"});
    rules.grouping = TestGrouping::feature;
    EXPECT_FALSE(rules.isOpen(web, 0)) << "by feature every folder starts closed";
    rules.toggle(web, true, true);
    EXPECT_TRUE(rules.isOpen(web, 0));
    EXPECT_TRUE(rules.isOpen(web.children[0], 1));
    EXPECT_EQ(rules.toggled[TestGrouping::feature], (std::set<std::string>{"A", "A/F"}));
    rules.toggle(web, false, true);
    EXPECT_TRUE(rules.toggled[TestGrouping::feature].empty()) << "closing everything again leaves nothing stored";
    rules.grouping = TestGrouping::app;
    EXPECT_FALSE(rules.isOpen(web, 0)) << "the hand-closed folder under By app survives the switch";
    rules.toggle(web, true, false);
    EXPECT_TRUE(rules.toggled[TestGrouping::app].empty()) << "a folder back at its default is forgotten";
}

TEST(TestsPageRulesTest, ASearchOpensEveryFolderButOnlySpacesDoNot)
{
    TestsPageRules rules;
    rules.grouping = TestGrouping::feature;
    const TestFolder folder = rulesFolder("A");
    rules.search = QStringLiteral("  \t ");
    EXPECT_FALSE(rules.isOpen(folder, 0));
    rules.search = QStringLiteral("ab");
    EXPECT_TRUE(rules.isOpen(folder, 0));
    rules.toggle(folder, false, false);
    EXPECT_TRUE(rules.isOpen(folder, 1)) << "a search opens all, whatever was toggled";
}

TEST(TestsPageRulesTest, ShownSearchesTheTrimmedNameCaseAsideAndTheKindExactly)
{
    struct Case {
        QString search;
        std::optional<std::string> kind;
        std::string name;
        std::string rowKind;
        bool shown;
    };
    const Case cases[] = {
        {QStringLiteral("ab"), std::nullopt, "Cabin", "unit", true},
        {QStringLiteral("ab"), std::nullopt, "ABOUT", "unit", true},
        {QStringLiteral(" \tAb\t "), std::nullopt, "lab", "unit", true},
        {QStringLiteral("ab"), std::nullopt, "unit", "ab", false},
        {QStringLiteral("ab\n"), std::nullopt, "ab", "unit", false},
        {QString(), std::string("unit"), "login", "Unit", false},
        {QString(), std::string("unit"), "login", "unit", true},
        {QStringLiteral("   "), std::nullopt, "anything", "e2e", true},
    };
    for (const Case &check : cases) {
        TestsPageRules rules;
        rules.search = check.search;
        rules.kind = check.kind;
        EXPECT_EQ(rules.shown(rulesRow(check.name, check.rowKind)), check.shown)
            << check.search.toStdString() << " on " << check.name;
    }
}

TEST(TestsPageRulesTest, AnyStoredGroupingButFeatureReadsAsApp)
{
    EXPECT_EQ(TestsPageRules::groupingNamed(QStringLiteral("feature")), TestGrouping::feature);
    for (const char *other : {"app", "Feature", "", "stage"})
        EXPECT_EQ(TestsPageRules::groupingNamed(QString::fromLatin1(other)), TestGrouping::app) << other;
}

TEST(TestsPageRulesTest, FolderLinesCountSumAndListEachStoryOnce)
{
    TestRow a = rulesRow("a");
    a.medianSeconds = 30;
    TestRow b = rulesRow("b");
    b.medianSeconds = 45;
    TestRow none = rulesRow("none");
    LeanStory story;
    story.subject = rulesID(1);
    story.title = "Checkout";
    LeanStory other = story;
    other.subject = rulesID(2);
    a.stories = {story};
    b.stories = {story, other};
    EXPECT_EQ(TestFolderLine::count(1), "1 test");
    EXPECT_EQ(TestFolderLine::count(0), "0 tests");
    EXPECT_EQ(TestFolderLine::count(3), "3 tests");
    EXPECT_EQ(TestFolderLine::median({&a, &b, &none}), LifecycleClock::run(75));
    EXPECT_EQ(TestFolderLine::median({&none}), "\u2014");
    EXPECT_EQ(TestFolderLine::median({}), "\u2014");
    const std::vector<const LeanStory *> stories = TestFolderLine::stories({&a, &b});
    ASSERT_EQ(stories.size(), 2u);
    EXPECT_EQ(stories[0], &a.stories[0]) << "the first place a subject is named";
    EXPECT_EQ(stories[1], &b.stories[1]);
}

TEST(TestsPageRulesTest, FolderLastPutsRunningThenFailedThenStoppedThenNeverRun)
{
    using Outcome = TestRunOutcome;
    TestRow passed = rulesRow("passed");
    passed.last = TestRow::LastRun{Outcome::passed, "10:00", std::nullopt};
    TestRow failed = rulesRow("failed");
    failed.last = TestRow::LastRun{Outcome::failed, "10:00", std::nullopt};
    TestRow never = rulesRow("never");
    TestRow neverToo = rulesRow("never too");
    TestRow found = rulesRow("found");
    found.discovered = true;
    TestRow flaky = rulesRow("flaky");
    flaky.last = TestRow::LastRun{Outcome::flaky, "09:00", std::nullopt};
    // A test whose latest run stopped has run before: it is counted by the
    // word its row shows, never among the tests never run.
    TestRow stopped = rulesRow("stopped");
    stopped.last = TestRow::LastRun{Outcome::stopped, "11:00", "Tests ran with uncommitted changes."};
    TestRow stoppedToo = rulesRow("stopped too");
    stoppedToo.last = TestRow::LastRun{Outcome::stopped, "11:00", "Quorl stopped."};
    const auto idle = [](const QUuid &) { return false; };
    struct Case {
        std::vector<const TestRow *> tests;
        std::function<bool(const QUuid &)> busy;
        TestLast last;
    };
    const QUuid queued = never.id;
    const Case cases[] = {
        {{&never, &failed}, [queued](const QUuid &id) { return id == queued; }, {Tone::running, "1 to run"}},
        {{&never, &failed}, idle, {Tone::failed, "1 failed"}},
        {{&stopped, &failed}, idle, {Tone::failed, "1 failed"}},
        {{&never, &neverToo}, idle, {Tone::never, "never run"}},
        {{&never, &neverToo, &passed}, idle, {Tone::passed, "2 never run"}},
        {{&passed, &flaky}, idle, {Tone::passed, "all passed"}},
        {{&stopped}, idle, {Tone::flaky, "1 stopped"}},
        {{&stopped, &stoppedToo, &passed, &never}, idle, {Tone::flaky, "2 stopped"}},
        {{&found}, idle, {Tone::never, "\u2014"}},
        {{}, idle, {Tone::never, "\u2014"}},
    };
    for (const Case &check : cases)
        EXPECT_EQ(folderLast(check.tests, check.busy), check.last) << check.last.text;
}

TEST(TestsPageRulesTest, TestLastPutsItsRunningTextThenTheBatchThenItsLastRun)
{
    using Outcome = TestRunOutcome;
    TestBatchRuns batches;
    TestRow running = rulesRow("running");
    running.running = "2m";
    running.last = TestRow::LastRun{Outcome::failed, "10:00", std::nullopt};
    EXPECT_EQ(testLast(running, batches, "/shop"), (TestLast{Tone::running, "running 2m"}));
    struct Case {
        Outcome outcome;
        TestLast last;
    };
    for (const Case &one : std::vector<Case>{{Outcome::passed, {Tone::passed, "3 Dec"}},
                                             {Outcome::flaky, {Tone::flaky, "3 Dec · flaky"}},
                                             {Outcome::failed, {Tone::failed, "3 Dec"}},
                                             {Outcome::stopped, {Tone::flaky, "3 Dec · stopped"}},
                                             {Outcome::skipped, {Tone::passed, "3 Dec"}}}) {
        TestRow row = rulesRow("last");
        row.last = TestRow::LastRun{one.outcome, "3 Dec", std::nullopt};
        EXPECT_EQ(testLast(row, batches, "/shop"), one.last) << one.last.text;
    }
    TestRow never = rulesRow("never");
    EXPECT_EQ(testLast(never, batches, "/shop"), (TestLast{Tone::never, "never"}));
    never.discovered = true;
    EXPECT_EQ(testLast(never, batches, "/shop"), (TestLast{Tone::never, "\u2014"}));
}

TEST(TestsPageRulesTest, FolderHelpFollowsItsRole)
{
    TestsSnapshot snapshot;
    snapshot.paths["Web"] = {"web/**", "shared/ui/**"};
    TestFolder scope = rulesFolder("x");
    scope.name = "Web";
    EXPECT_EQ(TestFolderLine::help(scope, &snapshot), "web/**\nshared/ui/**");
    EXPECT_EQ(TestFolderLine::help(scope, nullptr), "");
    scope.name = "Admin";
    EXPECT_EQ(TestFolderLine::help(scope, &snapshot), "");
    TestFolder found = rulesFolder("Discovered");
    found.role = TestFolder::Role::discovered;
    EXPECT_EQ(TestFolderLine::help(found, &snapshot),
              "Found and not yet approved: approve each with what it proves, or retire it");
}

TEST(TestsPageRulesTest, AtOnceKeepsDigitsAndReadsZeroOrAnOverflowAsNoLimit)
{
    struct Case {
        QString text;
        std::optional<std::int64_t> atOnce;
    };
    const Case cases[] = {
        {QStringLiteral("12abc"), 12},
        {QStringLiteral("-3"), 3},
        {QStringLiteral("0"), std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("none"), std::nullopt},
        {QStringLiteral("99999999999999999999"), std::nullopt},
        {QStringLiteral("9223372036854775807"), std::int64_t(9223372036854775807)},
        {QStringLiteral("\u0663"), std::nullopt},
        {QStringLiteral("1 2"), 12},
    };
    for (const Case &check : cases)
        EXPECT_EQ(TestPopout::atOnce(check.text), check.atOnce) << check.text.toStdString();
}

TEST(TestsPageRulesTest, ApprovalTakesTheTickedIdsInTheChoicesOrderAndDropsUnknownOnes)
{
    const std::vector<ScopeChoice> choices{{rulesID(3), "Admin", ScopeKind::app},
                                           {rulesID(1), "Web", ScopeKind::app},
                                           {rulesID(2), "checkout", ScopeKind::feature}};
    EXPECT_EQ(ApproveTestForm::chosen(choices, {rulesID(2), rulesID(3), rulesID(9)}),
              (std::vector<QUuid>{rulesID(3), rulesID(2)}));
    EXPECT_TRUE(ApproveTestForm::chosen(choices, {}).empty());
    EXPECT_EQ(ApproveTestForm::trimmedProves(QStringLiteral("\n\t  it pays  \n\n")), QStringLiteral("it pays"));
    EXPECT_TRUE(ApproveTestForm::trimmedProves(QStringLiteral(" \n \r\n")).isEmpty());
}

} // namespace
} // namespace quorl::testing
