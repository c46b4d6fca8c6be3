#include "operations_fixture.h"

#include "core/quorl_error.h"
#include "record/operations/answer_operations.h"
#include "record/operations/finding_operations.h"
#include "record/operations/input_operations.h"
#include "record/operations/plan_operations.h"
#include "record/operations/question_operations.h"
#include "record/operations/show_operations.h"
#include "record/operations/stage_completion_operations.h"
#include "record/queries/person_queries.h"
#include "record/setup/finding.h"
#include "record/types/option.h"

namespace quorl::testing {
namespace {

class AnswerTest : public OperationsTest {
protected:
    Input openOn(InputKind kind, const QUuid &aboutID)
    {
        return session().transaction([&] {
            return openInputRow(session(),
                                Input(kind, aboutID, std::nullopt, std::nullopt, session().now(),
                                      Party::conversation(m_developer.id), std::nullopt, std::nullopt, std::nullopt,
                                      std::nullopt, std::nullopt, std::nullopt));
        });
    }

    Item withOutcome(Item item)
    {
        item.outcome = ItemShape::story;
        item.outcomeName = item.title;
        item.outcomeProposedAt = session().now();
        return update(item);
    }

    Item m_story = addStory("Sign in");
    Surface m_surface = addSurface("Browser");
    RoleConversation m_developer
        = addConversation(ConversationRole::developer, ConversationAboutKind::story, m_story.id);
};

TEST_F(AnswerTest, RefusesAnsweredInputsAndForeignVerdicts)
{
    const Show show = addShow(m_story.id, m_surface.id, m_developer.id);
    const Input look = openOn(InputKind::look, show.id);
    EXPECT_REFUSED(answer(session(), look.id, InputVerdict::doIt, std::nullopt),
                   "'do_it' is not a verdict on a look input.");
    answer(session(), look.id, InputVerdict::approved, std::nullopt);
    EXPECT_REFUSED(answer(session(), look.id, InputVerdict::approved, std::nullopt), "This input is already answered.");
}

TEST_F(AnswerTest, ALookApprovalJudgesTheShowAndCompletesTheBuild)
{
    const Show show = addShow(m_story.id, m_surface.id, m_developer.id);
    const Input look = openOn(InputKind::look, show.id);
    const Input answered = answer(session(), look.id, InputVerdict::approved, "Lovely\nreally");
    EXPECT_EQ(answered.verdict, InputVerdict::approved);
    const Show judged = session().require<Show>(show.id);
    EXPECT_EQ(judged.verdict, ShowVerdict::approved);
    EXPECT_EQ(judged.verdictNote, "Lovely\nreally");
    EXPECT_TRUE(liveCompletion(session(), Stage::story(StoryStage::build), m_story.id));
    const auto events = eventsOf(m_story.id);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2].detail, "approved: Lovely · really");
    EXPECT_EQ(events[events.size() - 2].commitSHA, "abc123");
    EXPECT_EQ(events.back().detail, "build");
}

// A show can wait on a look and a direction at once; the person's answer
// must decide the input they answered, not the older one.
TEST_F(AnswerTest, AShowVerdictAnswersTheInputGivenNotTheOldest)
{
    const Item planned = addItem("Prototype idea");
    const Show show = addShow(planned.id, m_surface.id, m_developer.id);
    const Input look = openOn(InputKind::look, show.id);
    advance();
    const Input direction = openOn(InputKind::direction, show.id);
    answer(session(), direction.id, InputVerdict::directionRight, std::nullopt);
    EXPECT_EQ(session().require<Input>(direction.id).verdict, InputVerdict::directionRight);
    EXPECT_TRUE(session().require<Input>(look.id).isOpen());
    EXPECT_EQ(session().require<Show>(show.id).verdict, ShowVerdict::directionRight);
}

TEST_F(AnswerTest, AChosenOptionStandsInForAMissingNote)
{
    const Item planned = addItem("Prototype idea");
    const Show show = addShow(planned.id, m_surface.id, m_developer.id);
    session().transaction([&] {
        insertOptions(session(), {{"Keep the tabs", "", false}}, OptionAboutKind::show, show.id);
    });
    const Input direction = openOn(InputKind::direction, show.id);
    choose(session(), optionsOf(session(), show.id).front().id, direction.id);
    answer(session(), direction.id, InputVerdict::redirect, std::nullopt);
    EXPECT_EQ(session().require<Show>(show.id).verdictNote, "Keep the tabs");
}

TEST_F(AnswerTest, AQuestionNeedsText)
{
    const Question question = ask(session(), "Colour?", std::nullopt, {}, std::nullopt, QuestionRoute::person,
                                  m_developer.id, std::nullopt, std::nullopt, std::nullopt);
    const Input input = inputsAbout(session(), question.id, true).front();
    EXPECT_REFUSED(answer(session(), input.id, InputVerdict::answered, std::nullopt), "An answer needs its text.");
    EXPECT_REFUSED(answer(session(), input.id, InputVerdict::answered, "   "), "An answer cannot be empty.");
    answer(session(), input.id, InputVerdict::answered, "Blue");
    const Question answered = session().require<Question>(question.id);
    EXPECT_EQ(answered.answer, "Blue");
    EXPECT_EQ(answered.answeredBy, Party::person());
}

TEST_F(AnswerTest, AGreenLightKeepsNoWords)
{
    Epic epic = addEpic("Accounts", "hash-1");
    const Input request = *submitPlan(session(), epic.id, m_developer.id, std::nullopt);
    const Input answered = answer(session(), request.id, InputVerdict::greenLight, "Go for it");
    EXPECT_EQ(answered.verdict, InputVerdict::greenLight);
    EXPECT_EQ(answered.answer, std::nullopt);
    EXPECT_TRUE(session().require<Epic>(epic.id).signedOffAt);
}

TEST_F(AnswerTest, SendingAPlanBackNeedsANote)
{
    Epic epic = addEpic("Accounts", "hash-1");
    const Input request = *submitPlan(session(), epic.id, m_developer.id, std::nullopt);
    EXPECT_REFUSED(answer(session(), request.id, InputVerdict::sentBack, std::nullopt),
                   "Sending a plan back needs a note for the planner.");
    answer(session(), request.id, InputVerdict::sentBack, "Smaller\nphases");
    EXPECT_EQ(history(epic.id).back().second, "sent_back: Smaller · phases");
    EXPECT_EQ(session().require<Input>(request.id).answer, "Smaller\nphases");
}

TEST_F(AnswerTest, SendingAnOutcomeBackWithdrawsIt)
{
    const Item item = withOutcome(addItem("Dark mode"));
    const Input signOff = openOn(InputKind::signOff, item.id);
    EXPECT_REFUSED(answer(session(), signOff.id, InputVerdict::sentBack, std::nullopt),
                   "Sending an outcome back needs a note for the planner.");
    answer(session(), signOff.id, InputVerdict::sentBack, "Not yet");
    EXPECT_EQ(session().require<Input>(signOff.id).verdict, InputVerdict::sentBack);
    EXPECT_EQ(session().require<Item>(item.id).outcome, std::nullopt);
    EXPECT_EQ(history(item.id).back().second, "outcome withdrawn: sent back: Not yet");
}

TEST_F(AnswerTest, SigningAnOutcomeOffAndWontDo)
{
    const Item item = withOutcome(addItem("Dark mode"));
    answer(session(), openOn(InputKind::signOff, item.id).id, InputVerdict::signedOff, std::nullopt);
    EXPECT_TRUE(session().require<Item>(item.id).signedOffAt);
    EXPECT_EQ(history(item.id).back().second, "signed_off");

    const Item dropped = addItem("Old idea");
    answer(session(), openOn(InputKind::investigate, dropped.id).id, InputVerdict::wontDo, "Stale");
    EXPECT_EQ(session().require<Item>(dropped.id).resolution, Resolution::wontDo);
    EXPECT_EQ(history(dropped.id).back().second, "wont_do: Stale");
}

TEST_F(AnswerTest, InvestigateWritesTheVerdictOnTheItem)
{
    const Item item = addItem("Crash");
    const Input input = openOn(InputKind::investigate, item.id);
    answer(session(), input.id, InputVerdict::investigate, std::nullopt);
    EXPECT_EQ(history(input.id).back().second, "investigate");
    EXPECT_EQ(history(item.id).back(), std::pair(std::string("verdict"), std::optional<std::string>("investigate")));
}

TEST_F(AnswerTest, HousekeepingDismissChangesTheFindingAndDoItDoesNot)
{
    const Finding keep = recordFinding(session(), FindingKind::cleanup, "Old branch", "Clutter", "git", std::nullopt);
    const Finding drop = recordFinding(session(), FindingKind::cleanup, "Old log", "Disk", "logs", std::nullopt);
    answer(session(), proposeFinding(session(), keep.id, std::nullopt).id, InputVerdict::doIt, std::nullopt);
    answer(session(), proposeFinding(session(), drop.id, std::nullopt).id, InputVerdict::dismiss, std::nullopt);
    EXPECT_EQ(session().require<Finding>(keep.id).status, FindingStatus::proposed);
    EXPECT_EQ(session().require<Finding>(drop.id).status, FindingStatus::dismissed);
    EXPECT_EQ(history(keep.id).back().second, "do_it");
    EXPECT_EQ(history(drop.id).back().second, "dismiss");
}

TEST_F(AnswerTest, AFailingStepLeavesNothingOfTheAnswer)
{
    // The input is answered before the sign-off is refused: both go.
    const Item item = addItem("Dark mode");
    const Input signOff = openOn(InputKind::signOff, item.id);
    const auto inputs = rowCount("inputs");
    const auto events = rowCount("events");
    EXPECT_REFUSED(answer(session(), signOff.id, InputVerdict::signedOff, std::nullopt),
                   "'Dark mode' has no outcome to sign off; its planner proposes one when the discussion is complete.");
    EXPECT_EQ(rowCount("inputs"), inputs);
    EXPECT_EQ(rowCount("events"), events);
    EXPECT_TRUE(session().require<Input>(signOff.id).isOpen());
}

// The chosen option and the finding are read after the input: when either
// has gone, the answer is refused and the input stays open.
TEST_F(AnswerTest, RefusesWhenWhatTheAnswerNeedsHasGone)
{
    const Show show = addShow(m_story.id, m_surface.id, m_developer.id);
    session().transaction([&] { insertOptions(session(), {{"Wider", "", false}}, OptionAboutKind::show, show.id); });
    const Input direction = openOn(InputKind::direction, show.id);
    const Option option = optionsOf(session(), show.id).front();
    choose(session(), option.id, direction.id);
    session().remove<Option>(option.id);
    EXPECT_REFUSED(answer(session(), direction.id, InputVerdict::redirect, std::nullopt),
                   "No live options row " + option.id.toString(QUuid::WithoutBraces).toUpper().toStdString() + ".");

    const Finding finding = recordFinding(session(), FindingKind::cleanup, "Old log", "Disk", "logs", std::nullopt);
    const Input housekeeping = proposeFinding(session(), finding.id, std::nullopt);
    session().remove<Finding>(finding.id);
    EXPECT_REFUSED(answer(session(), housekeeping.id, InputVerdict::dismiss, std::nullopt),
                   "No live housekeeping row " + finding.id.toString(QUuid::WithoutBraces).toUpper().toStdString()
                       + ".");

    const QUuid missing = QUuid::createUuid();
    EXPECT_REFUSED(answer(session(), missing, InputVerdict::approved, std::nullopt),
                   "No live inputs row " + missing.toString(QUuid::WithoutBraces).toUpper().toStdString() + ".");
}

TEST_F(AnswerTest, AJudgedShowRefusesTheAnswer)
{
    const Show show = addShow(m_story.id, m_surface.id, m_developer.id);
    const Input look = openOn(InputKind::look, show.id);
    const Input direction = openOn(InputKind::direction, show.id);
    answer(session(), look.id, InputVerdict::sentBack, "Too dark");
    EXPECT_REFUSED(answer(session(), direction.id, InputVerdict::directionRight, std::nullopt),
                   "This show already has a verdict.");
    EXPECT_TRUE(session().require<Input>(direction.id).isOpen());
}

} // namespace
} // namespace quorl::testing
