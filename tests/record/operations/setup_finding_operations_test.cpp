#include "operations_fixture.h"

#include "record/operations/input_operations.h"
#include "record/operations/setup_finding_operations.h"

namespace quorl::testing {
namespace {

using History = std::vector<std::pair<std::string, std::optional<std::string>>>;

class SetupFindingTest : public OperationsTest {
protected:
    std::vector<std::string> whats(const std::vector<Finding> &findings)
    {
        std::vector<std::string> result;
        for (const Finding &finding : findings)
            result.push_back(finding.what);
        return result;
    }

    Finding noted(SetupPart part, std::optional<std::string> what, const std::string &why,
                  std::optional<QUuid> by = std::nullopt)
    {
        std::optional<Finding> finding = noteSetupGap(session(), part, what, why, by);
        EXPECT_TRUE(finding);
        return *finding;
    }
};

TEST_F(SetupFindingTest, NotesAGapOnceAndRewordsItInPlace)
{
    const RoleConversation manager = addConversation(ConversationRole::projectManager);
    const Finding first = noted(SetupPart::readme, std::nullopt, "README.md is missing", manager.id);
    EXPECT_EQ(first.what, "README");
    EXPECT_EQ(first.where, "readme");
    EXPECT_EQ(first.status, FindingStatus::proposed);
    EXPECT_EQ(first.foundBy, manager.id);
    EXPECT_EQ(history(first.id), (History{{"finding", "setup \u00B7 readme: README.md is missing"}}));
    EXPECT_EQ(eventsConversation(first.id), manager.id);

    advance();
    const auto before = snapshot();
    EXPECT_EQ(noted(SetupPart::readme, "README", "README.md is missing"), first);
    EXPECT_TRUE(before == snapshot());

    advance();
    const Finding reworded = noted(SetupPart::readme, std::nullopt, "README.md is empty");
    EXPECT_EQ(reworded.id, first.id);
    EXPECT_EQ(reworded.why, "README.md is empty");
    EXPECT_GT(reworded.updatedAt, first.updatedAt);
    EXPECT_EQ(history(first.id).size(), 1u) << "re-wording writes no event";

    const Finding patterns = noted(SetupPart::patterns, std::nullopt, "No patterns yet");
    EXPECT_EQ(patterns.where, ".quorl \u00B7 docs");
    EXPECT_EQ(patterns.what, "Patterns and principles");
}

TEST_F(SetupFindingTest, ADismissedGapStaysDismissedWhileItsReasonHolds)
{
    const std::vector<Finding> dismissal = dismissSetup(session(), SetupPart::surfaces, "A command-line tool");
    ASSERT_EQ(dismissal.size(), 1u);
    EXPECT_EQ(dismissal[0].what, "Surfaces");
    EXPECT_EQ(dismissal[0].status, FindingStatus::dismissed);
    EXPECT_EQ(history(dismissal[0].id), (History{{"verdict", "dismiss"}}));
    EXPECT_EQ(setupDismissal(session(), SetupPart::surfaces, std::nullopt)->id, dismissal[0].id);

    const auto before = snapshot();
    EXPECT_FALSE(noteSetupGap(session(), SetupPart::surfaces, std::nullopt, "A command-line tool", std::nullopt));
    EXPECT_TRUE(before == snapshot());

    const Finding back = noted(SetupPart::surfaces, std::nullopt, "It grew a web page");
    EXPECT_NE(back.id, dismissal[0].id);
    EXPECT_EQ(back.status, FindingStatus::proposed);
    EXPECT_EQ(session().require<Finding>(dismissal[0].id).status, FindingStatus::dismissed);
}

TEST_F(SetupFindingTest, DismissingAPartDismissesEachOfItsGaps)
{
    const Finding web = noted(SetupPart::surfaces, "Web", "No web surface");
    const Finding phone = noted(SetupPart::surfaces, "Phone", "No phone surface");
    const Input asked = askForSetup(session(), SetupPart::surfaces, "Web", "ignored", std::nullopt);
    const std::vector<Finding> dismissed = dismissSetup(session(), SetupPart::surfaces, "Not needed");
    ASSERT_EQ(whats(dismissed), (std::vector<std::string>{"Web", "Phone"}));
    EXPECT_EQ(dismissed[0].why, "No web surface");
    EXPECT_EQ(dismissed[1].why, "No phone surface");
    for (const Finding &finding : dismissed) {
        EXPECT_EQ(finding.status, FindingStatus::dismissed);
        EXPECT_EQ(history(finding.id).back(), std::pair(std::string("verdict"), std::optional<std::string>("dismiss")));
    }
    EXPECT_EQ(session().require<Input>(asked.id).verdict, InputVerdict::dismiss);
    EXPECT_TRUE(setupFindings(session(), SetupPart::surfaces).empty());

    EXPECT_FALSE(noteSetupGap(session(), SetupPart::surfaces, "Phone", "No phone surface", std::nullopt));
    EXPECT_TRUE(noteSetupGap(session(), SetupPart::surfaces, "Phone", "Not needed", std::nullopt))
        << "each what is compared with its own dismissed why";
    EXPECT_NE(web.id, phone.id);
}

TEST_F(SetupFindingTest, AsksOnceAndHoldsTheStory)
{
    const Item story = addStory("Login");
    const Item other = addStory("Logout");
    const Input input = askForSetup(session(), SetupPart::environments, std::nullopt, "No environment", story.id);
    EXPECT_EQ(input.kind, InputKind::housekeeping);
    EXPECT_EQ(input.openedBy, Party::quorl());
    EXPECT_EQ(input.holds, story.id);
    const Finding finding = session().require<Finding>(input.aboutID);
    EXPECT_EQ(finding.what, "Environments");
    EXPECT_FALSE(finding.foundBy);
    EXPECT_EQ(history(finding.id), (History{{"finding", "setup \u00B7 environments: No environment"}}));
    EXPECT_EQ(history(input.id), (History{{"input_opened", "housekeeping"}}));
    EXPECT_EQ(setupHold(session(), story.id)->id, input.id);

    const auto before = snapshot();
    EXPECT_EQ(askForSetup(session(), SetupPart::environments, "Environments", "Other words", other.id), input);
    EXPECT_TRUE(before == snapshot());
    EXPECT_FALSE(setupHold(session(), other.id));

    const QUuid unknown = QUuid::createUuid();
    EXPECT_REFUSED(askForSetup(session(), SetupPart::readme, std::nullopt, "No README", unknown),
                   "No live items row " + unknown.toString(QUuid::WithoutBraces).toUpper().toStdString() + ".");
}

TEST_F(SetupFindingTest, ClosesGoneGapsAndAnswersTheirInputs)
{
    const RoleConversation manager = addConversation(ConversationRole::projectManager);
    const Finding unit = noted(SetupPart::tests, "Unit tests", "None found", manager.id);
    const Finding gate = noted(SetupPart::tests, "Gate", "No gate");
    const Finding scans = noted(SetupPart::scans, std::nullopt, "No scans");
    const Input onUnit = askForSetup(session(), SetupPart::tests, "Unit tests", "None found", std::nullopt);
    const Input onScans = askForSetup(session(), SetupPart::scans, std::nullopt, "No scans", std::nullopt);

    const std::vector<Finding> closed = setupDone(session(), SetupPart::tests, "Unit tests");
    ASSERT_EQ(whats(closed), (std::vector<std::string>{"Unit tests"}));
    EXPECT_EQ(closed[0].status, FindingStatus::done);
    EXPECT_EQ(closed[0].doneAt, session().now());
    const std::vector<Event> events = eventsOf(unit.id);
    EXPECT_EQ(history(unit.id).back(), std::pair(std::string("finding"), std::optional<std::string>("done")));
    EXPECT_EQ(events.back().conversationID, manager.id);
    EXPECT_EQ(session().require<Input>(onUnit.id).verdict, InputVerdict::doIt);
    EXPECT_TRUE(session().require<Input>(onScans.id).isOpen());

    EXPECT_EQ(whats(setupDone(session(), SetupPart::tests, std::nullopt)), (std::vector<std::string>{"Gate"}));
    EXPECT_EQ(session().require<Finding>(gate.id).status, FindingStatus::done);

    const auto before = snapshot();
    EXPECT_TRUE(setupDone(session(), SetupPart::tests, std::nullopt).empty());
    EXPECT_TRUE(setupDone(session(), SetupPart::scans, "Other").empty());
    EXPECT_TRUE(before == snapshot());
    EXPECT_EQ(session().require<Finding>(scans.id).status, FindingStatus::proposed);
}

TEST_F(SetupFindingTest, RemovesRowsThatAreNotTheirPartsTitle)
{
    const Finding lower = noted(SetupPart::readme, "readme", "lower case");
    const Finding title = noted(SetupPart::readme, std::nullopt, "title");
    advance();
    const Finding done = noted(SetupPart::tests, "Old gate", "old");
    setupDone(session(), SetupPart::tests, "Old gate");
    advance();
    const Finding dismissed = noted(SetupPart::scans, "Old scan", "old");
    dismissSetup(session(), SetupPart::scans, "none");
    const Input asked = askForSetup(session(), SetupPart::readme, "readme", "lower case", std::nullopt);

    const std::vector<Finding> stale = removeStaleSetupRows(session());
    EXPECT_EQ(whats(stale), (std::vector<std::string>{"readme", "Old gate", "Old scan"}));
    EXPECT_FALSE(stale[0].deletedAt) << "handed back as they were";
    for (const QUuid &id : {lower.id, done.id, dismissed.id})
        EXPECT_FALSE(session().fetch<Finding>(id));
    EXPECT_TRUE(session().fetch<Finding>(title.id));
    EXPECT_EQ(session().require<Input>(asked.id).verdict, InputVerdict::dismiss);
    EXPECT_EQ(history(asked.id).back(), std::pair(std::string("input_answered"), std::optional<std::string>("dismiss")));
    EXPECT_TRUE(removeStaleSetupRows(session()).empty());
}

TEST_F(SetupFindingTest, ListsFindingsInSetupOrder)
{
    noted(SetupPart::queue, std::nullopt, "No queue");
    advance();
    noted(SetupPart::scopes, std::nullopt, "No scopes");
    advance();
    noted(SetupPart::readme, "Intro", "No intro");
    advance();
    noted(SetupPart::readme, std::nullopt, "No README");
    EXPECT_EQ(whats(setupFindings(session())), (std::vector<std::string>{"Intro", "README", "Scopes", "Queue"}));
    EXPECT_EQ(setupFinding(session(), SetupPart::readme, std::nullopt)->what, "Intro");
    EXPECT_EQ(setupFinding(session(), SetupPart::readme, "README")->why, "No README");
    EXPECT_FALSE(setupFinding(session(), SetupPart::readme, "readme"));
}

TEST_F(SetupFindingTest, AWhyOfSeveralLinesIsRefusedByTheFinding)
{
    EXPECT_REFUSED(noteSetupGap(session(), SetupPart::readme, std::nullopt, "No README\n  at all", std::nullopt),
                   "A finding's why must be one line.");
    EXPECT_REFUSED(dismissSetup(session(), SetupPart::readme, "\n"), "Why a finding matters cannot be empty.");
}

} // namespace
} // namespace quorl::testing
