#include "conversation_tools_fixture.h"

#include "record/queries/person_queries.h"
#include "record/operations/question_operations.h"

namespace quorl::testing {
namespace {

class AskToolTest : public ConversationToolsTest {
protected:
    std::vector<std::string> envelopes(const QUuid &conversation) const
    {
        std::vector<std::string> found;
        for (const std::string &text : turns(conversation))
            if (text.starts_with("<quorl-agent-message"))
                found.push_back(text);
        return found;
    }
    Question question(const JSONValue &answer) const
    {
        return *runTask(store().fetch<Question>(*uuidFromText(*answer["question"].string())));
    }
    std::vector<Input> openInputs(const QUuid &question) const
    {
        return runTask(store().perform([question](StoreSession &s) { return inputsAbout(s, question, true); }));
    }
    JSONValue asked(const std::string &route, const std::string &text = "Which way?")
    {
        return JSONValue::makeObject({{"text", text}, {"route", route}});
    }
};

const ConversationAbout storyS{ConversationAboutKind::story, fixedID("51")};
const ConversationAbout storyT{ConversationAboutKind::story, fixedID("52")};
const ConversationAbout epicE{ConversationAboutKind::epic, fixedID("e1")};

TEST_F(AskToolTest, EveryQuestionReachesItsListenerOrThePersonWithTheReason)
{
    const Conversation developer = member(ConversationRole::developer, storyS);
    const Conversation coordinator = member(ConversationRole::coordinator, epicE);
    const Conversation stranded = member(ConversationRole::developer, storyT);
    const Conversation adhoc = member(ConversationRole::adhoc);
    const Conversation older = member(ConversationRole::projectManager);
    const Conversation manager = member(ConversationRole::projectManager);
    const QUuid closedManager = QUuid::createUuid();
    const QUuid ghost = QUuid::createUuid();
    open();
    Epic e = add(epicRecord("Cart"), "e1");
    Epic f = add(epicRecord("Search"), "e2");
    Item s = itemRecord("Keep the cart", Resolution::story);
    s.epicID = fixedID("e1");
    add(s, "51");
    Item t = itemRecord("Find a loaf", Resolution::story);
    t.epicID = fixedID("e2");
    add(t, "52");
    for (const Conversation &each : {developer, coordinator, stranded, adhoc, older, manager})
        row(each);
    row(ghost, ConversationRole::coordinator, ConversationAbout{ConversationAboutKind::epic, fixedID("e2")});
    e.coordinatorConversationID = coordinator.id;
    runTask(store().update(e));
    f.coordinatorConversationID = ghost;
    runTask(store().update(f));
    // Opened last but closed: the newest open one is `manager`.
    row(closedManager, ConversationRole::projectManager);
    runTask(store().perform([closedManager](StoreSession &s) { return closeConversation(s, closedManager); }));

    JSONValue full = JSONValue::makeObject(
        {{"text", "Should the cart keep its loaves overnight?"},
         {"route", "coordinator"},
         {"context", "  The person asked for it last week.\n"},
         {"options", JSONValue::makeArray({JSONValue::makeObject({{"title", " Keep "}, {"detail", "For a day"}}),
                                           JSONValue::makeObject({{"title", "Drop"}, {"detail", "  "}})})},
         {"recommended", "Keep"},
         {"stance", "Keep them."},
         {"needed", " soon "}});
    const auto answers = run({{developer, "ask", asked("person")},
                              {developer, "ask", full},
                              {stranded, "ask", asked("coordinator")},
                              {adhoc, "ask", asked("coordinator")},
                              {coordinator, "ask", asked("coordinator")},
                              {developer, "ask", asked("project_manager", "Who owns the bakery page?")},
                              {manager, "ask", asked("project_manager")}});
    ASSERT_EQ(answers.size(), 7u);
    for (const JSONValue &answer : answers)
        ASSERT_TRUE(answer["error"].isNull()) << answer.encode();

    const auto keys = [](const JSONValue &answer) {
        std::vector<std::string> names;
        for (const auto &[key, value] : *answer.objectMembers())
            names.push_back(key);
        return names;
    };
    const std::string iThought = "This conversation is the one it would route to, so the question went to the person.";
    struct Case {
        const char *name;
        std::size_t answer;
        std::string route;
        std::optional<QUuid> routedTo;
        std::optional<std::string> note;
    };
    const std::vector<Case> cases{
        {"the person", 0, "person", std::nullopt, std::nullopt},
        {"a found coordinator", 1, "coordinator", coordinator.id, std::nullopt},
        {"a recorded coordinator not open in Quorl", 2, "coordinator", std::nullopt,
         "Its owner is not open in Quorl, so it fell to the person."},
        {"a missing coordinator", 3, "person", std::nullopt,
         "This conversation\u2019s work has no epic coordinator, so the question went to the person."},
        {"the coordinator itself", 4, "person", std::nullopt, iThought},
        {"the newest open project manager", 5, "project_manager", manager.id, std::nullopt},
        {"the project manager itself", 6, "person", std::nullopt, iThought},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const JSONValue &answer = answers[c.answer];
        EXPECT_EQ(answer["route"].string(), c.route);
        EXPECT_EQ(answer["note"].string(), c.note);
        const Question recorded = question(answer);
        const auto open = openInputs(recorded.id);
        if (c.routedTo) {
            EXPECT_EQ(keys(answer), (std::vector<std::string>{"question", "route", "routed_to"}));
            EXPECT_EQ(answer["routed_to"].string(), lower(*c.routedTo));
            EXPECT_EQ(recorded.targetConversationID, c.routedTo);
            EXPECT_TRUE(open.empty());
        } else {
            ASSERT_EQ(open.size(), 1u);
            EXPECT_EQ(answer["input"].string(), lower(open.front().id));
        }
    }
    // The fall keeps the route and target the question was recorded with;
    // a question the person is asked first holds up its asker.
    EXPECT_EQ(question(answers[2]).targetConversationID, ghost);
    EXPECT_EQ(question(answers[2]).route, QuestionRoute::coordinator);
    EXPECT_EQ(question(answers[3]).route, QuestionRoute::person);
    EXPECT_EQ(openInputs(question(answers[0]).id).front().holdsUp, developer.id);
    EXPECT_EQ(question(answers[1]).context, "The person asked for it last week.");

    const std::string id = *answers[1]["question"].string();
    ASSERT_EQ(envelopes(coordinator.id).size(), 1u);
    EXPECT_EQ(envelopes(coordinator.id).front(),
              "<quorl-agent-message from=\"" + lower(developer.id) + "\" kind=\"question\" title=\"Developer\">\n"
              "Question " + id + " from the developer on \u2018Keep the cart\u2019:\n\n"
              "Should the cart keep its loaves overnight?\n\n"
              "The person asked for it last week.\n\n"
              "- Keep: For a day (the asker's lean)\n"
              "- Drop\n\n"
              "The asker's stance: Keep them.\n\n"
              "Answer it with answer_question (question_id \"" + id + "\"); the asking conversation carries on "
              "meanwhile and needs it soon. If only the person can settle it, either answer that it is theirs, and the "
              "developer asks them, or take it to them with answer_question and to_person (answer then holds anything "
              "you add). Either way one thing asks them, once: never ask them about it in a question of your own.\n"
              "</quorl-agent-message>");
    const std::string managers = *answers[5]["question"].string();
    ASSERT_EQ(envelopes(manager.id).size(), 1u);
    EXPECT_EQ(envelopes(manager.id).front(),
              "<quorl-agent-message from=\"" + lower(developer.id) + "\" kind=\"question\" title=\"Developer\">\n"
              "Question " + managers + " from the developer on \u2018Keep the cart\u2019:\n\n"
              "Who owns the bakery page?\n\n"
              "Answer it with answer_question (question_id \"" + managers + "\"); the asking conversation waits for "
              "it. If only the person can settle it, either answer that it is theirs, and the developer asks them, or "
              "take it to them with answer_question and to_person (answer then holds anything you add). Either way one "
              "thing asks them, once: never ask them about it in a question of your own.\n"
              "</quorl-agent-message>");
    EXPECT_TRUE(envelopes(older.id).empty());
    EXPECT_TRUE(envelopes(developer.id).empty());
}

TEST_F(AskToolTest, WithoutAnOpenProjectManagerTheQuestionGoesToThePerson)
{
    const Conversation developer = member(ConversationRole::developer);
    const QUuid closed = QUuid::createUuid();
    open();
    row(developer);
    row(closed, ConversationRole::projectManager);
    runTask(store().perform([closed](StoreSession &s) { return closeConversation(s, closed); }));

    const auto answers = run({{developer, "ask", asked("project_manager")},
                              {developer, "ask", JSONValue::makeObject({{"text", "Which?"},
                                                                        {"route", "person"},
                                                                        {"needed", "Soon"}})}});
    EXPECT_EQ(answers[0]["route"].string(), "person");
    EXPECT_EQ(answers[0]["note"].string(),
              "No project manager conversation is open, so the question went to the person.");
    EXPECT_EQ(answers[1]["error"].string(), "needed is now or soon, not \u2018Soon\u2019.");
    EXPECT_EQ(runTask(store().list<Question>()).size(), 1u);
}

// A question recorded for a target must end with someone to answer it.
TEST_F(AskToolTest, AFailedTitleReadRecordsNothing)
{
    const Conversation developer = member(ConversationRole::developer, storyS);
    const Conversation manager = member(ConversationRole::projectManager);
    open();
    add(itemRecord("Keep the cart", Resolution::story), "51");
    row(developer);
    row(manager);
    // The developer's subject can no longer be read.
    runSQL("ALTER TABLE items RENAME TO items_gone;");

    const auto first = run({{developer, "ask", asked("project_manager")}});
    ASSERT_FALSE(first[0]["error"].isNull());
    EXPECT_NE(first[0]["error"].string()->find("items"), std::string::npos) << first[0].encode();
    EXPECT_TRUE(runTask(store().list<Question>()).empty());
    EXPECT_TRUE(turns(manager.id).empty());
}

TEST_F(AskToolTest, AFallThatKeepsFailingIsReportedWithTheQuestionsID)
{
    const Conversation adhoc = member(ConversationRole::adhoc);
    const QUuid ghost = QUuid::createUuid();
    open();
    row(adhoc);
    row(ghost, ConversationRole::projectManager);
    runSQL("CREATE TRIGGER no_inputs BEFORE INSERT ON inputs BEGIN SELECT RAISE(ABORT, 'inputs are closed'); END;");

    const auto answers = run({{adhoc, "ask", asked("project_manager")}});
    const auto questions = runTask(store().list<Question>());
    ASSERT_EQ(questions.size(), 1u);
    const std::string error = answers[0]["error"].string().value_or("");
    EXPECT_TRUE(error.starts_with("ask: question " + lower(questions[0].id)
                                  + " is recorded, but its owner is not open in Quorl and it could not fall to the "
                                    "person: "))
        << error;
    EXPECT_EQ(questions[0].targetConversationID, ghost);
}

} // namespace
} // namespace quorl::testing
