#include "operations_fixture.h"

#include "core/quorl_error.h"
#include "record/operations/input_operations.h"
#include "record/queries/person_queries.h"

namespace quorl::testing {
namespace {

class InputOperationsTest : public OperationsTest {
protected:
    Input newInput(InputKind kind, const QUuid &aboutID, const Party &openedBy = Party::quorl())
    {
        return Input(kind, aboutID, std::nullopt, std::nullopt, session().now(), openedBy, std::nullopt, std::nullopt,
                     std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    }
    Input open(const Input &input)
    {
        return session().transaction([&] { return openInputRow(session(), input); });
    }
    Input answerRow(const QUuid &inputID, InputVerdict verdict, std::optional<std::string> text = std::nullopt)
    {
        return session().transaction([&] { return answerInputRow(session(), inputID, verdict, text); });
    }

    Show aShow()
    {
        const Item story = addStory("Sign in");
        const Surface surface = addSurface("Browser");
        const RoleConversation developer = addConversation();
        return addShow(story.id, surface.id, developer.id);
    }
};

TEST_F(InputOperationsTest, OpensAnInputWithItsEventFromTheOpener)
{
    const Show show = aShow();
    const RoleConversation opener = addConversation();
    const Input input = open(newInput(InputKind::look, show.id, Party::conversation(opener.id)));
    EXPECT_NE(input.createdAt, unstamped);
    EXPECT_TRUE(input.isOpen());
    const auto events = history(input.id);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, "input_opened");
    EXPECT_EQ(events[0].second, "look");
    EXPECT_EQ(eventsConversation(input.id), opener.id);
}

TEST_F(InputOperationsTest, OneOpenInputOfAKindPerRecord)
{
    const Show show = aShow();
    const Input look = open(newInput(InputKind::look, show.id));
    EXPECT_REFUSED(open(newInput(InputKind::look, show.id)), "A look input is already open on that.");
    open(newInput(InputKind::direction, show.id));
    answerRow(look.id, InputVerdict::approved);
    EXPECT_NO_THROW(open(newInput(InputKind::look, show.id)));
}

TEST_F(InputOperationsTest, RefusesInputsAboutMissingRecordsInOrder)
{
    const QUuid missing = QUuid::createUuid();
    const std::string upper = missing.toString(QUuid::WithoutBraces).toUpper().toStdString();
    const struct {
        InputKind kind;
        std::string table;
    } cases[] = {
        {InputKind::look, "shows"},
        {InputKind::direction, "shows"},
        {InputKind::answer, "questions"},
        {InputKind::greenLight, "epics"},
        {InputKind::investigate, "items"},
        {InputKind::signOff, "items"},
        {InputKind::housekeeping, "housekeeping"},
    };
    for (const auto &entry : cases)
        EXPECT_REFUSED(open(newInput(entry.kind, missing)), "No live " + entry.table + " row " + upper + ".");

    const Show show = aShow();
    Input onMissingSurface = newInput(InputKind::look, show.id);
    onMissingSurface.surfaceID = missing;
    EXPECT_REFUSED(open(onMissingSurface), "No live surfaces row " + upper + ".");

    Input answered = newInput(InputKind::look, show.id);
    answered.answeredAt = session().now();
    answered.verdict = InputVerdict::approved;
    EXPECT_REFUSED(open(answered), "A new input is open.");
}

TEST_F(InputOperationsTest, AnswersWithAVerdictItsKindAccepts)
{
    const Show show = aShow();
    const Input input = open(newInput(InputKind::look, show.id));
    EXPECT_REFUSED(answerRow(input.id, InputVerdict::redirect), "'redirect' is not a verdict on a look input.");
    advance();
    const Input answered = answerRow(input.id, InputVerdict::sentBack, "Too dark");
    EXPECT_EQ(answered.verdict, InputVerdict::sentBack);
    EXPECT_EQ(answered.answer, "Too dark");
    EXPECT_EQ(answered.answeredAt, session().now());
    EXPECT_EQ(history(input.id).back(),
              std::pair(std::string("input_answered"), std::optional<std::string>("sent_back")));
    EXPECT_REFUSED(answerRow(input.id, InputVerdict::approved), "This input is already answered.");
}

TEST_F(InputOperationsTest, RequestsInvestigationOfAnUnresolvedItem)
{
    const Item item = addItem("Crash on launch");
    const Input input = requestInvestigate(session(), item.id, 15);
    EXPECT_EQ(input.kind, InputKind::investigate);
    EXPECT_EQ(input.openedBy, Party::quorl());
    EXPECT_EQ(input.minutes, 15);
    EXPECT_EQ(eventsConversation(input.id), std::nullopt);
    EXPECT_REFUSED(requestInvestigate(session(), item.id, std::nullopt),
                   "A investigate input is already open on that.");

    const Item resolved = addItem("Old idea", Resolution::wontDo);
    EXPECT_REFUSED(requestInvestigate(session(), resolved.id, std::nullopt), "'Old idea' is already resolved.");
}

TEST_F(InputOperationsTest, SetsAndClearsWhatAnOpenInputHoldsUp)
{
    const Item item = addItem("Crash on launch");
    const Input input = requestInvestigate(session(), item.id, std::nullopt);
    const QUuid waiting = QUuid::createUuid();
    EXPECT_EQ(setHoldsUp(session(), input.id, waiting).holdsUp, waiting);
    EXPECT_EQ(setHoldsUp(session(), input.id, std::nullopt).holdsUp, std::nullopt);
    answerRow(input.id, InputVerdict::investigate);
    EXPECT_REFUSED(setHoldsUp(session(), input.id, waiting), "This input is already answered.");
}

TEST_F(InputOperationsTest, RecordChecksRefuseABadlyBuiltInput)
{
    const Item item = addItem("Crash on launch");
    Input withOption = newInput(InputKind::investigate, item.id);
    withOption.optionID = QUuid::createUuid();
    EXPECT_REFUSED(open(withOption), "Only a direction or an answer picks an option.");
    Input negative = newInput(InputKind::investigate, item.id);
    negative.minutes = -1;
    EXPECT_REFUSED(open(negative), "An input's minutes are not negative.");
    Input verdictOnly = newInput(InputKind::investigate, item.id);
    verdictOnly.verdict = InputVerdict::investigate;
    EXPECT_REFUSED(open(verdictOnly), "An input's answer time and verdict go together.");
    Input holding = newInput(InputKind::investigate, item.id);
    holding.holds = item.id;
    EXPECT_REFUSED(open(holding), "Only a housekeeping input holds a story.");
}

TEST_F(InputOperationsTest, RefusesMissingInputsAndItems)
{
    const QUuid missing = QUuid::createUuid();
    const std::string id = missing.toString(QUuid::WithoutBraces).toUpper().toStdString();
    EXPECT_REFUSED(answerRow(missing, InputVerdict::approved), "No live inputs row " + id + ".");
    EXPECT_REFUSED(setHoldsUp(session(), missing, std::nullopt), "No live inputs row " + id + ".");
    EXPECT_REFUSED(requestInvestigate(session(), missing, std::nullopt), "No live items row " + id + ".");
}

} // namespace
} // namespace quorl::testing
