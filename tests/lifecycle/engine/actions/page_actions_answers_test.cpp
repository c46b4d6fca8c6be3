#include "page_actions_fixture.h"

#include "lifecycle/engine/agent_message.h"
#include "record/operations/question_operations.h"
#include "record/queries/person_queries.h"
#include "record/queries/stage_completion.h"
#include "record/setup/finding.h"
#include "record/setup/surface.h"
#include "record/types/event.h"
#include "record/types/input.h"
#include "record/types/item.h"
#include "record/types/option.h"
#include "record/types/question.h"
#include "record/types/show.h"
#include "support/wait_until.h"

#include <functional>

namespace quorl::testing {
namespace {

class PageActionsAnswersTest : public PageActionsTest {
protected:
    // A question of the asker waiting on the person through an answer
    // input, opened by `opener` (the application unless given).
    QUuid asked(const QUuid &asker, const std::string &text, std::optional<QUuid> routedTo = std::nullopt,
                std::optional<QUuid> opener = std::nullopt)
    {
        Question question = questionRecord(asker, text);
        question.targetConversationID = routedTo;
        if (routedTo)
            question.route = QuestionRoute::coordinator;
        const QUuid id = runTask(store().insert(std::move(question))).id;
        Input input = inputRecord(InputKind::answer, id);
        if (opener)
            input.openedBy = Party::conversation(*opener);
        return runTask(store().insert(std::move(input))).id;
    }
    Input input(const QUuid &id) { return *runTask(store().fetch<Input>(id)); }
    Question questionOf(const QUuid &inputID) { return *runTask(store().fetch<Question>(input(inputID).aboutID)); }
    QUuid option(const QUuid &inputID, const std::string &title)
    {
        return runTask(store().insert(Option(OptionAboutKind::question, input(inputID).aboutID, 0, title, "", false)))
            .id;
    }
    std::string line(const QUuid &inputID, const std::string &text)
    {
        const Question question = questionOf(inputID);
        return "Question " + lower(question.id) + ":\n\n> " + question.text + "\n\n" + text;
    }
};

TEST_F(PageActionsAnswersTest, TheAnswersOfOneCallAreStoredTogetherOrNotAtAll)
{
    const Conversation developer = member(ConversationRole::developer);
    const Conversation planner = member(ConversationRole::planner);
    openEngine();
    row(developer);
    row(planner);
    const QUuid scale = asked(developer.id, "Which scale?");
    const QUuid unit = asked(developer.id, "Grams\nor ounces?");
    const QUuid jars = asked(planner.id, "Glass jars?");
    const QUuid brass = option(scale, "The brass one");

    const auto answers = [&](std::string third) {
        return std::vector<QuestionAnswer>{{scale, "Brass.", brass}, {unit, "Grams,\nalways.", {}}, {jars, third, {}}};
    };
    EXPECT_EQ(failure(engine().answer(answers(" "))), "An answer cannot be empty.");
    for (const QUuid &id : {scale, unit, jars}) {
        EXPECT_TRUE(input(id).isOpen());
        EXPECT_FALSE(questionOf(id).isAnswered());
    }
    EXPECT_FALSE(input(scale).optionID);
    EXPECT_EQ(reloads(), 0);

    EXPECT_EQ(failure(engine().answer(answers("Yes."))), "");
    EXPECT_EQ(input(scale).optionID, brass);
    EXPECT_EQ(questionOf(scale).answer, "Brass.");
    EXPECT_EQ(reloads(), 1);
    EXPECT_EQ(awaitTurns(developer.id, 1),
              (std::vector<std::string>{fromPerson(AgentMessageKind::answer,
                                                   "The person\u2019s answers to 2 of your questions:\n\n"
                                                       + line(scale, "Brass.") + "\n\n"
                                                       + "Question " + lower(questionOf(unit).id)
                                                       + ":\n\n> Grams \u00b7 or ounces?\n\nGrams,\nalways.")}));
    EXPECT_EQ(awaitTurns(planner.id, 1),
              (std::vector<std::string>{fromPerson(AgentMessageKind::answer, "The person\u2019s answer to your question:\n\n"
                                                                                 + line(jars, "Yes."))}));

    // Two answers naming one input: neither is stored.
    const QUuid twice = asked(planner.id, "Tins?");
    EXPECT_EQ(failure(engine().answer({{twice, "Yes.", {}}, {twice, "No.", {}}})), "This input is already answered.");
    EXPECT_TRUE(input(twice).isOpen());
    EXPECT_EQ(failure(engine().answer({{brass, "Yes.", {}}})),
              "The record has no row " + lower(brass) + ".");
    EXPECT_EQ(reloads(), 1);
}

TEST_F(PageActionsAnswersTest, APasserHearsTheAnswerOnlyWhenItOpenedTheInput)
{
    const Conversation developer = member(ConversationRole::developer);
    const Conversation coordinator = member(ConversationRole::coordinator);
    openEngine();
    row(developer);
    row(coordinator);
    const QUuid passed = asked(developer.id, "Which branch?", coordinator.id, coordinator.id);
    const QUuid fell = asked(developer.id, "Which tag?", coordinator.id);

    EXPECT_EQ(failure(engine().answer({{passed, "Main.", {}}, {fell, "v2.", {}}})), "");
    EXPECT_EQ(awaitTurns(coordinator.id, 1),
              (std::vector<std::string>{fromPerson(AgentMessageKind::answer, "The person\u2019s answer to your question:\n\n"
                                                                                 + line(passed, "Main."))}));
    EXPECT_EQ(awaitTurns(developer.id, 1),
              (std::vector<std::string>{fromPerson(AgentMessageKind::answer,
                                                   "The person\u2019s answers to 2 of your questions:\n\n"
                                                       + line(passed, "Main.") + "\n\n" + line(fell, "v2."))}));
}

TEST_F(PageActionsAnswersTest, AnAnswerInputTakesTheTypedTextElseTheChosenOption)
{
    const Conversation developer = member(ConversationRole::developer);
    openEngine();
    row(developer);
    struct Case {
        const char *name;
        bool chosen;
        std::optional<std::string> typed;
        std::string sentence;
        std::optional<std::string> stored;
    };
    const std::vector<Case> cases{
        {"typed, with an option chosen", true, "Steel.", "", "Steel."},
        {"only the option", true, std::nullopt, "", "The brass one"},
        {"an empty text is kept", true, "", "An answer cannot be empty.", std::nullopt},
        {"neither", false, std::nullopt, "An answer needs its text.", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QUuid id = asked(developer.id, c.name);
        if (c.chosen) {
            const QUuid brass = option(id, "The brass one");
            runTask(store().perform([brass, id](StoreSession &session) { return choose(session, brass, id); }));
        }
        // The page's verdict is not used: the input is answered.
        EXPECT_EQ(failure(engine().answer(id, InputVerdict::approved, c.typed)), c.sentence);
        EXPECT_EQ(questionOf(id).answer, c.stored);
        EXPECT_EQ(input(id).verdict, c.stored ? std::optional(InputVerdict::answered) : std::nullopt);
    }
    EXPECT_EQ(reloads(), 2);
}

TEST_F(PageActionsAnswersTest, AnInputIsRoutedByItsKindAndVerdict)
{
    const Conversation developer = member(ConversationRole::developer);
    openEngine();
    row(developer);
    const QUuid surface = runTask(store().insert(surfaceRecord("Browser"))).id;
    const Item story = add(itemRecord("Scales", Resolution::story), "1a");
    const Item planning = add(itemRecord("Jars"), "2a");
    const QUuid show = runTask(store().insert(showRecord(story.id, surface, developer.id, "The total."))).id;
    const QUuid finding = runTask(store().insert(findingRecord("Old logs"))).id;
    const auto opened = [&](InputKind kind, const QUuid &about) {
        return runTask(store().insert(inputRecord(kind, about))).id;
    };
    struct Case {
        const char *name;
        QUuid input;
        InputVerdict verdict;
        std::optional<std::string> text;
        std::string sentence;
        std::function<void()> check;
    };
    const std::vector<Case> cases{
        {"a show sent back with a note", opened(InputKind::look, show), InputVerdict::sentBack, "Too small.\n", "",
         [&] {
             EXPECT_EQ(awaitTurns(developer.id, 1).back(),
                       fromPerson(AgentMessageKind::verdict,
                                  "The person\u2019s verdict on your show of \u2018Scales\u2019 (show " + lower(show)
                                      + "): sent back.\n\nToo small.\n"));
             EXPECT_EQ(runTask(store().fetch<Show>(show))->verdict, ShowVerdict::sentBack);
         }},
        {"a housekeeping finding dismissed", opened(InputKind::housekeeping, finding), InputVerdict::dismiss,
         std::nullopt, "",
         [&] { EXPECT_EQ(runTask(store().fetch<Finding>(finding))->status, FindingStatus::dismissed); }},
        {"an outcome sent back without a note", opened(InputKind::signOff, planning.id), InputVerdict::sentBack,
         std::nullopt, "A note on what to change cannot be empty.", [] {}},
        {"an investigation dropped", opened(InputKind::investigate, planning.id), InputVerdict::wontDo, "Not ours.",
         "", [&] { EXPECT_EQ(runTask(store().fetch<Item>(planning.id))->resolution, Resolution::wontDo); }},
        {"a verdict foreign to the kind", opened(InputKind::housekeeping, finding), InputVerdict::greenLight,
         std::nullopt, "", [] {}},
    };
    int expectedReloads = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string sentence = failure(engine().answer(c.input, c.verdict, c.text));
        if (std::string(c.name) == "a verdict foreign to the kind") {
            EXPECT_NE(sentence, "");
            EXPECT_TRUE(input(c.input).isOpen());
            continue;
        }
        EXPECT_EQ(sentence, c.sentence);
        EXPECT_EQ(input(c.input).isOpen(), !c.sentence.empty());
        if (c.sentence.empty())
            ++expectedReloads;
        c.check();
    }
    EXPECT_EQ(reloads(), expectedReloads);
    EXPECT_EQ(failure(engine().answer(cases[0].input, InputVerdict::approved, std::nullopt)),
              "This input is already answered.");
    EXPECT_TRUE(waitUntil([&] { return engine().runningSurfaceTasks() == 0; }));
}

TEST_F(PageActionsAnswersTest, ALookVerdictWhoseBuildWarningFailedFinishesWithoutASecondVerdict)
{
    const Conversation developer = member(ConversationRole::developer);
    openEngine();
    row(developer);
    const QUuid surface = runTask(store().insert(surfaceRecord("Browser"))).id;
    const QUuid environment = runTask(store().insert(environmentRecord(1, (project / "scales").string()))).id;
    Item picked = itemRecord("Scales", Resolution::story);
    picked.environmentID = environment;
    const QUuid story = runTask(store().insert(std::move(picked))).id;
    runTask(store().insert(StageCompletion(Stage::story(StoryStage::subtasks), story, Date{}, Party::person())));
    const QUuid subtask = runTask(store().insert(subtaskRecord(story, 0, "Weigh in grams"))).id;
    Show shown = showRecord(story, surface, developer.id, "The grams.");
    shown.subtaskID = subtask;
    const QUuid show = runTask(store().insert(std::move(shown))).id;
    const QUuid look = runTask(store().insert(inputRecord(InputKind::look, show))).id;
    runSQL("CREATE TRIGGER no_warning BEFORE INSERT ON events WHEN NEW.detail = 'Build started with no test set.' "
           "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END;");

    const std::string first = failure(engine().answer(look, InputVerdict::approved, std::nullopt));
    EXPECT_TRUE(first.starts_with("The verdict is recorded; the rest failed: ")) << first;
    const std::string verdict = fromPerson(AgentMessageKind::verdict,
                                           "The person\u2019s verdict on your show of \u2018Weigh in grams\u2019 of "
                                           "\u2018Scales\u2019 (show "
                                               + lower(show) + "): approved.");
    EXPECT_EQ(awaitTurns(developer.id, 1), std::vector<std::string>{verdict});
    EXPECT_EQ(reloads(), 0);

    runSQL("DROP TRIGGER no_warning;");
    EXPECT_EQ(failure(engine().answer(look, InputVerdict::approved, std::nullopt)), "");
    EXPECT_EQ(events(EventKind::warning, story), 1u);
    EXPECT_EQ(reloads(), 1);
    EXPECT_EQ(failure(engine().answer(look, InputVerdict::approved, std::nullopt)), "This input is already answered.");
    EXPECT_TRUE(waitUntil([&] { return engine().runningSurfaceTasks() == 0; }));
    EXPECT_EQ(turns(developer.id), std::vector<std::string>{verdict});
}

} // namespace
} // namespace quorl::testing
