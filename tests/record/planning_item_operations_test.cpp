#include "transitions_fixture.h"

#include "record/types/outcome_story.h"
#include "record/queries/person_queries.h"
#include "record/operations/planning_operations.h"
#include "record/operations/question_operations.h"
#include "record/operations/stage_completion_operations.h"
#include "record/queries/work_queries.h"

namespace quorl::testing {
namespace {

class PlanningItemTest : public TransitionsTest {
protected:
    std::vector<std::string> outcomeTitles()
    {
        std::vector<std::string> titles;
        for (const OutcomeStory &story : outcomeStoriesOf(session(), m_item.id))
            titles.push_back(std::to_string(story.position) + " " + story.title);
        return titles;
    }

    Item m_item = addItem("Accounts");
    RoleConversation m_planner = addConversation(ConversationRole::planner, ConversationAboutKind::item, m_item.id);
};

TEST_F(PlanningItemTest, ProposingAgainReplacesTheStoriesAndKeepsTheSignOffInput)
{
    const Item proposed = proposeOutcome(session(), m_item.id, ItemShape::epic, "  Accounts\n",
                                         {"  Sign in \n", "Sign out"}, m_planner.id);
    EXPECT_EQ(proposed.outcome, ItemShape::epic);
    EXPECT_EQ(proposed.outcomeName, "Accounts");
    EXPECT_EQ(proposed.outcomeProposedAt, session().now());
    EXPECT_EQ(outcomeTitles(), (std::vector<std::string>{"0 Sign in", "1 Sign out"}));
    const Input signOffInput = openInputAbout(m_item.id);
    EXPECT_EQ(signOffInput.kind, InputKind::signOff);
    EXPECT_EQ(signOffInput.openedBy, Party::conversation(m_planner.id));

    advance();
    proposeOutcome(session(), m_item.id, ItemShape::epic, "Accounts", {"Sign in everywhere"}, m_planner.id);
    EXPECT_EQ(outcomeTitles(), (std::vector<std::string>{"0 Sign in everywhere"}));
    const auto open = inputsAbout(session(), m_item.id, true);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open.front().id, signOffInput.id);
    EXPECT_TRUE(history(m_item.id).empty()) << "a proposal records no event on the item";
}

TEST_F(PlanningItemTest, ChoicesAreFixedWhileAnOutcomeIsProposed)
{
    Item chosen = setPlanning(session(), m_item.id, ItemShape::epic, PrototypeWish::none);
    EXPECT_EQ(chosen.becomes, ItemShape::epic);
    proposeOutcome(session(), m_item.id, ItemShape::epic, "Accounts", {"Sign in"}, m_planner.id);
    EXPECT_NO_THROW(setPlanning(session(), m_item.id, ItemShape::epic, PrototypeWish::none));
    EXPECT_THROW(setPlanning(session(), m_item.id, std::nullopt, PrototypeWish::none), QuorlError);

    sendBackOutcome(session(), m_item.id, "Smaller");
    chosen = setPlanning(session(), m_item.id, std::nullopt, PrototypeWish::required);
    EXPECT_EQ(chosen.becomes, std::nullopt);
    EXPECT_EQ(chosen.prototype, PrototypeWish::required);
}

TEST_F(PlanningItemTest, SendingBackKeepsTheNoteOnTheInputAndOneLineInTheHistory)
{
    proposeOutcome(session(), m_item.id, ItemShape::story, "Accounts", {}, m_planner.id);
    const Input signOffInput = openInputAbout(m_item.id);
    const Item back = sendBackOutcome(session(), m_item.id, "Too big\n  split it ");
    EXPECT_EQ(back.outcome, std::nullopt);
    EXPECT_EQ(back.outcomeProposedAt, std::nullopt);
    const Input answered = session().require<Input>(signOffInput.id);
    EXPECT_EQ(answered.verdict, InputVerdict::sentBack);
    EXPECT_EQ(answered.answer, "Too big\n  split it ");
    EXPECT_EQ(history(m_item.id).back().second, "outcome withdrawn: sent back: Too big · split it");

    advance();
    proposeOutcome(session(), m_item.id, ItemShape::story, "Accounts", {}, m_planner.id);
    EXPECT_NE(openInputAbout(m_item.id).id, signOffInput.id);
}

TEST_F(PlanningItemTest, SigningOffTwiceAnswersOnceAndRecordsOnce)
{
    proposeOutcome(session(), m_item.id, ItemShape::story, "Accounts", {}, m_planner.id);
    const Input signOffInput = openInputAbout(m_item.id);
    const Item first = signOff(session(), m_item.id);
    EXPECT_EQ(session().require<Input>(signOffInput.id).verdict, InputVerdict::signedOff);
    advance();
    const Item second = signOff(session(), m_item.id);
    EXPECT_EQ(second.signedOffAt, first.signedOffAt);
    EXPECT_EQ(history(m_item.id), (History{{"verdict", std::optional<std::string>("signed_off")}}));
}

TEST_F(PlanningItemTest, ASignOffThatIsRefusedLeavesItsInputOpen)
{
    proposeOutcome(session(), m_item.id, ItemShape::story, "Accounts", {}, m_planner.id);
    askPerson(m_item.id);
    EXPECT_REFUSED(signOff(session(), m_item.id),
                   "An answer about 'Accounts' is being changed; the outcome waits for it.");
    EXPECT_EQ(openInputAbout(m_item.id).kind, InputKind::signOff);
}

TEST_F(PlanningItemTest, DescriptionsAndFindingsAreKeptAsWritten)
{
    const auto before = snapshot();
    editDescription(session(), m_item.id, "");
    EXPECT_TRUE(before == snapshot()) << "an unchanged body writes nothing";
    EXPECT_EQ(editDescription(session(), m_item.id, "  two\nlines  ").body, "  two\nlines  ");

    const ItemFinding finding = recordFinding(session(), m_item.id, "\n  Uses OAuth  \n", m_planner.id);
    EXPECT_EQ(finding.text, "Uses OAuth");
    EXPECT_EQ(finding.conversationID, m_planner.id);
}

TEST_F(PlanningItemTest, OnlyAStoryResolutionCompletesStages)
{
    const Item planned = addItem("Planned");
    resolve(session(), planned.id, Resolution::planned, std::nullopt, Party::person());
    const Item dropped = addItem("Dropped");
    resolve(session(), dropped.id, Resolution::wontDo, "not now", Party::person());
    EXPECT_TRUE(completionsOf(session(), StageSubject::story(planned.id), true).empty());
    EXPECT_TRUE(completionsOf(session(), StageSubject::story(dropped.id), true).empty());
    EXPECT_EQ(history(dropped.id).back().second, "wont_do: not now");
}

} // namespace
} // namespace quorl::testing
