#include "operations_fixture.h"

#include "core/quorl_error.h"
#include "record/operations/test_scope_operations.h"
#include "record/queries/proof_queries.h"
#include "record/setup/scope_path.h"
#include "record/setup/test_scope.h"
#include "record/types/item_scope.h"

namespace quorl::testing {
namespace {

class TestScopeOperationsTest : public OperationsTest {
protected:
    static ProjectTest draft(const std::string &name, const std::string &command,
                             std::optional<std::string> cwd = std::nullopt)
    {
        return ProjectTest(name, "unit", command, std::nullopt, TestStatus::approved, std::nullopt, std::move(cwd),
                           GateKind::story, std::nullopt, std::nullopt);
    }
    Scope scope(const std::string &name) { return setScope(session(), name, std::nullopt, {}, {}); }

    std::vector<QUuid> linkedScopes(const QUuid &testID)
    {
        std::vector<QUuid> ids;
        for (const Scope &linked : scopesOfTest(session(), testID))
            ids.push_back(linked.id);
        return ids;
    }
};

TEST_F(TestScopeOperationsTest, AProposedTestIsDiscoveredWithoutAGate)
{
    const Scope web = scope("Web");
    const ProjectTest stored = proposeTest(session(), draft("Login", "npm test"), {web.id, web.id});
    EXPECT_EQ(stored.status, TestStatus::discovered);
    EXPECT_EQ(stored.gate, std::nullopt);
    EXPECT_EQ(rowCount("test_scopes"), 1);
}

TEST_F(TestScopeOperationsTest, RefusesDuplicatesOfLiveTests)
{
    const ProjectTest first = proposeTest(session(), draft("Login", "npm test", ""), {});
    const std::string id = storedUUID(first.id);
    EXPECT_REFUSED(proposeTest(session(), draft("  login ", "other"), {}),
                   "The record already has the discovered test \u2018Login\u2019 (" + id
                       + "). Add cases to it, or select it for a story with change_tests.");
    EXPECT_REFUSED(proposeTest(session(), draft("Sign in", " npm test\n"), {}),
                   "The record already has the discovered test \u2018Login\u2019 (" + id
                       + "), with the same command. Add cases to it, or select it for a story with change_tests.");
    EXPECT_NO_THROW(proposeTest(session(), draft("Sign in", "npm test", "web"), {}));
    retireTest(session(), first.id);
    EXPECT_NO_THROW(proposeTest(session(), draft("Login", "npm test"), {}));
}

TEST_F(TestScopeOperationsTest, ProposingWithAMissingScopeLeavesNoTest)
{
    const QUuid missing = QUuid::createUuid();
    EXPECT_REFUSED(proposeTest(session(), draft("Login", "npm test"), {missing}),
                   "No live scopes row " + missing.toString(QUuid::WithoutBraces).toUpper().toStdString() + ".");
    EXPECT_EQ(rowCount("tests"), 0);
}

TEST_F(TestScopeOperationsTest, ApprovingReplacesLinksAndKeepsWhatIsRecorded)
{
    const Scope a = scope("A");
    const Scope b = scope("B");
    const Scope c = scope("C");
    const ProjectTest test = proposeTest(session(), draft("Login", "npm test"), {b.id, c.id});
    const auto keptRow
        = session().database().query("SELECT * FROM test_scopes WHERE scope_id = ?", {sqlUUID(b.id)}, "test_scopes");
    approveTest(session(), test.id, "it signs in", {a.id, b.id}, "person", 2);
    EXPECT_EQ(linkedScopes(test.id), (std::vector<QUuid>{a.id, b.id}));
    EXPECT_EQ(session()
                  .database()
                  .query("SELECT * FROM test_scopes WHERE scope_id = ?", {sqlUUID(b.id)}, "test_scopes")
                  .front()
                  .values(),
              keptRow.front().values());
    EXPECT_EQ(rowCount("test_scopes"), 3);

    const ProjectTest again = approveTest(session(), test.id, "it signs in", {}, "someone else", std::nullopt);
    EXPECT_EQ(again.addedBy, "person");
    EXPECT_EQ(again.atOnce, 2);
    EXPECT_TRUE(linkedScopes(test.id).empty());
    EXPECT_REFUSED(approveTest(session(), test.id, "", {}, std::nullopt, std::nullopt),
                   "An approved test says what it proves.");
    EXPECT_REFUSED(approveTest(session(), test.id, "x", {}, std::nullopt, 0), "A test's at-once is one or more.");
}

TEST_F(TestScopeOperationsTest, RetiringKeepsLinksAndApprovingBringsTheTestBack)
{
    const Scope a = scope("A");
    const Item story = addStory("S");
    const ProjectTest test = proposeTest(session(), draft("Login", "npm test"), {a.id});
    changeTests(session(), story.id, test.id, true, "needed", Party::person());
    EXPECT_EQ(retireTest(session(), test.id).status, TestStatus::retired);
    EXPECT_EQ(linkedScopes(test.id), (std::vector<QUuid>{a.id}));
    EXPECT_EQ(storyTestsOfStory(session(), story.id).size(), 1u);
    EXPECT_EQ(proposeTest(session(), draft("Login", "npm test"), {}).status, TestStatus::discovered)
        << "a retired test blocks no proposal";
    EXPECT_EQ(approveTest(session(), test.id, "it signs in", {a.id}, std::nullopt, std::nullopt).status,
              TestStatus::approved);
}

// A scope listed twice that was not linked before is inserted twice, and
// the table's unique pair refuses the second: the approval is undone.
TEST_F(TestScopeOperationsTest, ARefusedLinkUndoesTheWholeApproval)
{
    const Scope a = scope("A");
    const Scope b = scope("B");
    const ProjectTest test = proposeTest(session(), draft("Login", "npm test"), {a.id});
    EXPECT_WRITE_REFUSED(approveTest(session(), test.id, "it signs in", {b.id, b.id}, std::nullopt, std::nullopt));
    EXPECT_EQ(session().require<ProjectTest>(test.id).status, TestStatus::discovered);
    EXPECT_EQ(linkedScopes(test.id), (std::vector<QUuid>{a.id}));
    EXPECT_WRITE_REFUSED(setScope(session(), "New", std::nullopt, {"src/**"}, {QUuid::createUuid()}));
    EXPECT_EQ(scopeNamed(session(), "New"), std::nullopt);
    EXPECT_REFUSED(setScope(session(), " ", std::nullopt, {}, {}), "A scope's name cannot be empty.");

    const QUuid missing = QUuid::createUuid();
    const std::string id = missing.toString(QUuid::WithoutBraces).toUpper().toStdString();
    EXPECT_REFUSED(approveTest(session(), missing, "x", {}, std::nullopt, std::nullopt),
                   "No live tests row " + id + ".");
    EXPECT_REFUSED(retireTest(session(), missing), "No live tests row " + id + ".");
    EXPECT_REFUSED(changeTests(session(), missing, test.id, true, "r", Party::person()),
                   "No live items row " + id + ".");
    const Item story = addStory("S");
    EXPECT_REFUSED(changeTests(session(), story.id, missing, true, "r", Party::person()),
                   "No live tests row " + id + ".");
}

TEST_F(TestScopeOperationsTest, ChangingAStorysTestsKeepsOneRow)
{
    const Item story = addStory("S");
    const ProjectTest test = proposeTest(session(), draft("Login\nflow", "npm test"), {});
    EXPECT_REFUSED(changeTests(session(), story.id, test.id, true, " ", Party::person()),
                   "The reason for a test change cannot be empty.");
    const RoleConversation developer = addConversation();
    changeTests(session(), story.id, test.id, true, "needed", Party::conversation(developer.id));
    const StoryTest trimmed = changeTests(session(), story.id, test.id, false, "too\nslow", Party::person());
    EXPECT_FALSE(trimmed.selected);
    EXPECT_EQ(trimmed.reason, "too\nslow");
    EXPECT_EQ(rowCount("story_tests"), 1);
    const auto events = eventsOf(story.id);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].detail, "added Login · flow: needed");
    EXPECT_EQ(events[0].conversationID, developer.id);
    EXPECT_EQ(events[1].detail, "trimmed Login · flow: too · slow");
    EXPECT_EQ(events[1].conversationID, std::nullopt);
}

TEST_F(TestScopeOperationsTest, SetScopeKeepsPatternsAndKind)
{
    const Surface phone = addSurface("Phone");
    const Scope created = setScope(session(), "Web", std::nullopt, {"src/**", "web/**", "web/**"}, {phone.id});
    EXPECT_EQ(created.kind, ScopeKind::app);
    EXPECT_EQ(pathsOfScope(session(), created.id).size(), 3u);
    EXPECT_EQ(surfacesOfScope(session(), created.id).size(), 1u);

    advance();
    const Scope kept = setScope(session(), "Web", std::nullopt, {"src/**", "docs/**"}, {});
    EXPECT_EQ(kept.kind, ScopeKind::app);
    std::vector<std::string> patterns;
    for (const ScopePath &path : pathsOfScope(session(), created.id))
        patterns.push_back(path.pattern);
    EXPECT_EQ(patterns, (std::vector<std::string>{"src/**", "docs/**"}));
    EXPECT_TRUE(surfacesOfScope(session(), created.id).empty());
    EXPECT_EQ(setScope(session(), "Web", ScopeKind::feature, {}, {}).kind, ScopeKind::feature);
    EXPECT_NE(setScope(session(), "web", std::nullopt, {}, {}).id, created.id);
    EXPECT_REFUSED(setScope(session(), "Empty", std::nullopt, {" "}, {}), "A scope path pattern cannot be empty.");
}

TEST_F(TestScopeOperationsTest, SetScopesOfAnItem)
{
    const Item item = addItem("I");
    const Scope a = scope("A");
    setScopesOfItem(session(), item.id, {a.id});
    EXPECT_EQ(scopesOfItem(session(), item.id).size(), 1u);
    EXPECT_THROW(setScopesOfItem(session(), item.id, {a.id, QUuid::createUuid()}), QuorlError);
    EXPECT_EQ(scopesOfItem(session(), item.id).size(), 1u);
    const QUuid missing = QUuid::createUuid();
    EXPECT_REFUSED(setScopesOfItem(session(), missing, {}),
                   "No live items row " + missing.toString(QUuid::WithoutBraces).toUpper().toStdString() + ".");
}

} // namespace
} // namespace quorl::testing
