#include "operations_fixture.h"

#include "record/operations/answer_operations.h"
#include "record/operations/input_operations.h"
#include "record/operations/question_operations.h"
#include "record/queries/person_queries.h"
#include "record/setup/finding.h"
#include "record/setup/surface.h"
#include "record/types/note.h"
#include "record/types/show.h"

namespace quorl::testing {
namespace {

class PersonQueriesTest : public OperationsTest {
protected:
    Question askVia(const RoleConversation &from, QuestionRoute route, const std::string &text)
    {
        advance();
        const std::optional<QUuid> target
            = route == QuestionRoute::person ? std::nullopt : std::optional(m_coordinator.id);
        return ask(session(), text, std::nullopt, {}, std::nullopt, route, from.id, target, std::nullopt, std::nullopt);
    }

    std::vector<std::string> personQuestionTexts()
    {
        std::vector<std::string> texts;
        for (const PersonQuestion &pair : personQuestionsOfItem(session(), m_item.id))
            texts.push_back(pair.question.text + (pair.input ? " (open)" : ""));
        return texts;
    }

    Item m_item = addItem("Dark mode");
    RoleConversation m_planner = addConversation(ConversationRole::planner, ConversationAboutKind::item, m_item.id);
    RoleConversation m_developer = addConversation(ConversationRole::developer, ConversationAboutKind::item, m_item.id);
    RoleConversation m_coordinator = addConversation(ConversationRole::coordinator);
};

TEST_F(PersonQueriesTest, PersonQuestionsMergeConversationsByAskingTime)
{
    askVia(m_developer, QuestionRoute::person, "first");
    const Question routed = askVia(m_planner, QuestionRoute::coordinator, "routed");
    const Question answeredByConversation = askVia(m_planner, QuestionRoute::coordinator, "settled elsewhere");
    answerQuestion(session(), answeredByConversation.id, "no", Party::conversation(m_coordinator.id));
    askVia(m_developer, QuestionRoute::person, "third");
    EXPECT_EQ(personQuestionTexts(), (std::vector<std::string>{"first (open)", "third (open)"}));

    passQuestionToPerson(session(), routed.id, m_coordinator.id, std::nullopt);
    EXPECT_EQ(personQuestionTexts(), (std::vector<std::string>{"first (open)", "routed (open)", "third (open)"}));
    answer(session(), inputsAbout(session(), routed.id, true).front().id, InputVerdict::answered, "yes");
    EXPECT_EQ(personQuestionTexts(), (std::vector<std::string>{"first (open)", "routed", "third (open)"}));
}

TEST_F(PersonQueriesTest, OpenQuestionsForAConversationLeaveOutThoseWaitingOnThePerson)
{
    const Question routed = askVia(m_planner, QuestionRoute::coordinator, "routed");
    EXPECT_EQ(openQuestionsFor(session(), m_coordinator.id).size(), 1u);
    const Input input = questionFallsToPerson(session(), routed.id, std::nullopt, std::nullopt);
    EXPECT_TRUE(openQuestionsFor(session(), m_coordinator.id).empty());
    session().remove<Input>(input.id);
    EXPECT_EQ(openQuestionsFor(session(), m_coordinator.id).size(), 1u);
}

TEST_F(PersonQueriesTest, OpenQuestionsAboutASubjectSkipDeletedConversations)
{
    askVia(m_planner, QuestionRoute::person, "kept");
    askVia(m_developer, QuestionRoute::person, "dropped");
    session().remove<RoleConversation>(m_developer.id);
    const auto open = openQuestionsAbout(session(), m_item.id);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].text, "kept");
}

TEST_F(PersonQueriesTest, OpenQuestionsAboutEachSubjectAgreeWithThoseAboutOne)
{
    const Item other = addItem("Search");
    const Item quiet = addItem("Quiet");
    const RoleConversation otherDeveloper
        = addConversation(ConversationRole::developer, ConversationAboutKind::item, other.id);
    askVia(m_developer, QuestionRoute::coordinator, "second");
    askVia(otherDeveloper, QuestionRoute::person, "other");
    askVia(m_planner, QuestionRoute::person, "first");
    const Question answered = askVia(m_planner, QuestionRoute::coordinator, "answered");
    answerQuestion(session(), answered.id, "no", Party::conversation(m_coordinator.id));
    const RoleConversation gone = addConversation(ConversationRole::planner, ConversationAboutKind::item, other.id);
    askVia(gone, QuestionRoute::person, "dropped");
    session().remove<RoleConversation>(gone.id);

    const auto each = openQuestionsAboutEach(session(), {m_item.id, other.id, quiet.id});
    EXPECT_FALSE(each.contains(quiet.id));
    for (const QUuid &subject : {m_item.id, other.id}) {
        std::vector<std::string> batched;
        for (const Question &question : each.at(subject))
            batched.push_back(question.text);
        std::vector<std::string> single;
        for (const Question &question : openQuestionsAbout(session(), subject))
            single.push_back(question.text);
        EXPECT_EQ(batched, single);
    }
    EXPECT_EQ(each.at(m_item.id).size(), 2u);
    EXPECT_TRUE(openQuestionsAboutEach(session(), {}).empty());
}

TEST_F(PersonQueriesTest, PlanningItemOnlyWhileUnresolved)
{
    const Question question = askVia(m_planner, QuestionRoute::person, "q");
    EXPECT_EQ(planningItemOfQuestion(session(), question.id)->id, m_item.id);
    const Epic epic = addEpic("E");
    const RoleConversation aboutEpic = addConversation(ConversationRole::planner, ConversationAboutKind::epic, epic.id);
    EXPECT_EQ(planningItemOfQuestion(session(), askVia(aboutEpic, QuestionRoute::person, "e").id), std::nullopt);
    Item resolved = session().require<Item>(m_item.id);
    resolved.resolution = Resolution::planned;
    resolved.resolvedAt = session().now();
    update(resolved);
    EXPECT_EQ(planningItemOfQuestion(session(), question.id), std::nullopt);
}

TEST_F(PersonQueriesTest, NeedsYouPutsWhatHoldsSomethingUpFirst)
{
    EXPECT_TRUE(needsYou(session()).empty());
    const Item first = addItem("first");
    const Item second = addItem("second");
    const Item answered = addItem("answered");
    const Input plain = requestInvestigate(session(), first.id, std::nullopt);
    advance();
    const Input holding = requestInvestigate(session(), second.id, std::nullopt);
    setHoldsUp(session(), holding.id, QUuid::createUuid());
    const Input done = requestInvestigate(session(), answered.id, std::nullopt);
    answer(session(), done.id, InputVerdict::investigate, std::nullopt);
    const auto list = needsYou(session());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id, holding.id);
    EXPECT_EQ(list[1].id, plain.id);
}

TEST_F(PersonQueriesTest, IdsWaitingOnThePersonAreWhatOpenInputsConcernAndTheShowsTheyAreAbout)
{
    EXPECT_TRUE(idsWaitingOnThePerson(session()).empty());
    const Surface surface = addSurface("Web");
    const Item story = addStory("Sign in");
    const Item other = addStory("Sign out");
    const Show looked = addShow(story.id, surface.id, m_developer.id);
    const Show asked = addShow(other.id, surface.id, m_planner.id);
    const Show removed = addShow(other.id, surface.id, m_coordinator.id);
    session().remove<Show>(removed.id);
    const auto open = [&](InputKind kind, const QUuid &about, std::optional<QUuid> holdsUp = std::nullopt,
                          std::optional<QUuid> holds = std::nullopt) {
        return session().insert(Input(kind, about, std::nullopt, holdsUp, session().now(), Party::quorl(),
                                      std::nullopt, std::nullopt, std::nullopt, std::nullopt, holds, std::nullopt));
    };
    const QUuid held = QUuid::createUuid();
    const QUuid holding = addStory("Held").id;
    const QUuid question = QUuid::createUuid();
    const QUuid finding = QUuid::createUuid();
    open(InputKind::look, looked.id);
    open(InputKind::answer, question, held);
    open(InputKind::housekeeping, finding, std::nullopt, holding);
    // Not a look or a direction: the show alone waits, not its story.
    open(InputKind::investigate, asked.id);
    open(InputKind::direction, removed.id);
    const Input answered = requestInvestigate(session(), m_item.id, std::nullopt);
    answer(session(), answered.id, InputVerdict::investigate, std::nullopt);
    session().remove<Input>(open(InputKind::investigate, other.id).id);

    EXPECT_EQ(idsWaitingOnThePerson(session()), (std::set<QUuid>{looked.id, story.id, m_developer.id, question, held,
                                                              finding, holding, asked.id, removed.id}));
}

TEST_F(PersonQueriesTest, InputsAndNotesWithTheirFlags)
{
    const Input open = requestInvestigate(session(), m_item.id, std::nullopt);
    answer(session(), open.id, InputVerdict::investigate, std::nullopt);
    requestInvestigate(session(), m_item.id, std::nullopt);
    EXPECT_EQ(inputsAbout(session(), m_item.id, false).size(), 2u);
    EXPECT_EQ(inputsAbout(session(), m_item.id, true).size(), 1u);

    session().insert(Note(NoteAboutKind::item, m_item.id, std::nullopt, "unread"));
    session().insert(Note(NoteAboutKind::item, m_item.id, std::nullopt, "read", session().now()));
    EXPECT_EQ(notesAbout(session(), m_item.id, false).size(), 2u);
    EXPECT_EQ(notesAbout(session(), m_item.id, true).size(), 1u);
}

TEST_F(PersonQueriesTest, ConversationsQuestionsAndFindingsInTheirOrder)
{
    advance();
    const RoleConversation later = addConversation(ConversationRole::planner, ConversationAboutKind::item, m_item.id);
    const RoleConversation gone = addConversation(ConversationRole::planner, ConversationAboutKind::item, m_item.id);
    session().remove<RoleConversation>(gone.id);
    const auto ids = [](const std::vector<RoleConversation> &list) {
        std::vector<QUuid> result;
        for (const RoleConversation &conversation : list)
            result.push_back(conversation.id);
        return result;
    };
    EXPECT_EQ(ids(conversationsAbout(session(), m_item.id)),
              (std::vector<QUuid>{m_planner.id, m_developer.id, later.id}));
    // Read for several subjects at once, each keeps that order; one with
    // none has no entry.
    const Item other = addItem("Search");
    const Item quiet = addItem("Quiet");
    const RoleConversation aboutOther =
        addConversation(ConversationRole::developer, ConversationAboutKind::item, other.id);
    const auto each = conversationsAboutEach(session(), {m_item.id, other.id, quiet.id});
    EXPECT_EQ(each.size(), 2u);
    EXPECT_EQ(ids(each.at(m_item.id)), ids(conversationsAbout(session(), m_item.id)));
    EXPECT_EQ(ids(each.at(other.id)), (std::vector<QUuid>{aboutOther.id}));
    EXPECT_TRUE(conversationsAboutEach(session(), {}).empty());
    EXPECT_EQ(ids(conversationsOfRole(session(), ConversationRole::planner)),
              (std::vector<QUuid>{m_planner.id, later.id}));

    askVia(m_planner, QuestionRoute::person, "one");
    askVia(m_developer, QuestionRoute::person, "elsewhere");
    const Question two = askVia(m_planner, QuestionRoute::coordinator, "two");
    askVia(m_planner, QuestionRoute::person, "three");
    session().remove<Question>(two.id);
    std::vector<std::string> texts;
    for (const Question &question : questionsAskedBy(session(), m_planner.id))
        texts.push_back(question.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"one", "three"}));

    for (const std::string what : {"b", "a", "c"}) {
        advance();
        const bool done = what == "c";
        session().insert(Finding(FindingKind::cleanup, what, "why", "where", std::nullopt,
                                 done ? FindingStatus::done : FindingStatus::open,
                                 done ? std::optional(session().now()) : std::nullopt));
    }
    std::vector<std::string> open;
    for (const Finding &finding : findings(session(), FindingStatus::open))
        open.push_back(finding.what);
    EXPECT_EQ(open, (std::vector<std::string>{"b", "a"})) << "oldest first";
    EXPECT_EQ(findings(session(), FindingStatus::done).size(), 1u);
    EXPECT_TRUE(findings(session(), FindingStatus::dismissed).empty());
}

} // namespace
} // namespace quorl::testing
