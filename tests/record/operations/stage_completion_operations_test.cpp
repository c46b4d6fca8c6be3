#include "operations_fixture.h"

#include "core/quorl_error.h"
#include "record/operations/input_operations.h"
#include "record/types/outcome_story.h"
#include "record/queries/person_queries.h"
#include "record/operations/planning_operations.h"
#include "record/operations/question_operations.h"
#include "record/operations/show_operations.h"
#include "record/operations/stage_completion_operations.h"
#include "record/queries/work_queries.h"

#include <algorithm>

namespace quorl::testing {
namespace {

class TransitionRowsTest : public OperationsTest {
protected:
    template <typename F>
    auto inTransaction(F body)
    {
        return session().transaction(body);
    }

    Input openLook(const Show &show, InputKind kind = InputKind::look)
    {
        return inTransaction([&] {
            return openInputRow(session(),
                                Input(kind, show.id, std::nullopt, std::nullopt, session().now(), Party::quorl(),
                                      std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                      std::nullopt));
        });
    }

    Show judged(const Show &show, ShowVerdict verdict, std::optional<std::string> note = std::nullopt)
    {
        return inTransaction([&] { return judgeRow(session(), show.id, verdict, note); });
    }
};

TEST_F(TransitionRowsTest, CompletingTwiceIsRefusedButCompletingIfNeededIsNot)
{
    const Item story = addStory("S");
    const RoleConversation developer = addConversation();
    const StageCompletion draft = inTransaction([&] {
        return completeRow(session(), Stage::story(StoryStage::draft), story.id, Party::conversation(developer.id));
    });
    EXPECT_EQ(draft.completedBy, Party::conversation(developer.id));
    EXPECT_EQ(eventsConversation(story.id), developer.id);
    EXPECT_EQ(history(story.id).back(), std::pair(std::string("stage_completed"), std::optional<std::string>("draft")));
    EXPECT_REFUSED(
        inTransaction([&] { completeRow(session(), Stage::story(StoryStage::draft), story.id, Party::person()); }),
        "Draft is already complete.");
    const auto before = snapshot();
    inTransaction([&] { completeIfNeeded(session(), Stage::story(StoryStage::draft), story.id, Party::person()); });
    EXPECT_TRUE(before == snapshot());
}

TEST_F(TransitionRowsTest, OnlyAStoryHasStoryStages)
{
    for (std::optional<Resolution> resolution :
         {std::optional<Resolution>(), std::optional(Resolution::planned), std::optional(Resolution::wontDo)}) {
        const Item item = addItem("Idea", resolution);
        EXPECT_REFUSED(inTransaction([&] {
                           completeIfNeeded(session(), Stage::story(StoryStage::build), item.id, Party::quorl());
                       }),
                       "'Idea' is not a story.");
    }
}

TEST_F(TransitionRowsTest, SubtasksSettleWhenEveryLatestShowSignsOff)
{
    const Item story = addStory("S");
    const Surface surface = addSurface("Phone");
    const RoleConversation developer = addConversation();
    const Subtask first = addSubtask(story.id, 0);
    const Subtask second = addSubtask(story.id, 1, true);
    inTransaction([&] { settleSubtasks(session(), story.id); });
    EXPECT_FALSE(liveCompletion(session(), Stage::story(StoryStage::subtasks), story.id)) << "no draft yet";
    inTransaction([&] { completeRow(session(), Stage::story(StoryStage::draft), story.id, Party::person()); });

    const Show firstShow = addShow(story.id, surface.id, developer.id, first.id);
    openLook(firstShow);
    judged(firstShow, ShowVerdict::approved);
    EXPECT_FALSE(liveCompletion(session(), Stage::story(StoryStage::subtasks), story.id));

    advance();
    const Show secondShow = addShow(story.id, surface.id, developer.id, second.id);
    openLook(secondShow, InputKind::direction);
    judged(secondShow, ShowVerdict::directionRight);
    const auto subtasks = liveCompletion(session(), Stage::story(StoryStage::subtasks), story.id);
    ASSERT_TRUE(subtasks);
    EXPECT_EQ(subtasks->completedBy, Party::quorl());
}

TEST_F(TransitionRowsTest, JudgingAShowRecordsItsVerdictOnItsPart)
{
    const Item story = addStory("S");
    const Surface surface = addSurface("Phone");
    const RoleConversation developer = addConversation();
    const Subtask subtask = addSubtask(story.id, 0);
    const Show show = addShow(story.id, surface.id, developer.id, subtask.id);
    EXPECT_REFUSED(judged(show, ShowVerdict::approved), "This show has no open input.");
    const Input look = openLook(show);
    EXPECT_REFUSED(judged(show, ShowVerdict::directionRight), "'direction_right' is not a verdict on a look input.");
    const Show result = judged(show, ShowVerdict::sentBack, "");
    EXPECT_EQ(result.verdictNote, "");
    EXPECT_EQ(history(subtask.id).back(), std::pair(std::string("verdict"), std::optional<std::string>("sent_back: ")));
    EXPECT_EQ(session().require<Input>(look.id).verdict, InputVerdict::sentBack);
    EXPECT_REFUSED(judged(show, ShowVerdict::approved), "This show already has a verdict.");
}

TEST_F(TransitionRowsTest, ResolvingAStoryCompletesItsDraftAndSettlesIt)
{
    const Item item = addItem("Idea");
    const RoleConversation planner = addConversation(ConversationRole::planner);
    const Item resolved = inTransaction(
        [&] { return resolveRow(session(), item.id, Resolution::story, "as\nis", Party::conversation(planner.id)); });
    EXPECT_EQ(resolved.resolution, Resolution::story);
    const auto lines = history(item.id);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::pair(std::string("verdict"), std::optional<std::string>("story: as · is")));
    EXPECT_EQ(liveCompletion(session(), Stage::story(StoryStage::draft), item.id)->completedBy,
              Party::conversation(planner.id));
    EXPECT_EQ(liveCompletion(session(), Stage::story(StoryStage::subtasks), item.id)->completedBy, Party::quorl());
    EXPECT_REFUSED(
        inTransaction([&] { resolveRow(session(), item.id, Resolution::wontDo, std::nullopt, Party::person()); }),
        "'Idea' is already resolved.");
}

TEST_F(TransitionRowsTest, SigningOffWaitsForOpenAnswers)
{
    Item item = addItem("Dark mode");
    EXPECT_REFUSED(inTransaction([&] { signOffRow(session(), item.id); }),
                   "'Dark mode' has no outcome to sign off; its planner proposes one when the discussion is complete.");
    item.outcome = ItemShape::story;
    item.outcomeName = "Dark mode";
    item.outcomeProposedAt = session().now();
    item = update(item);
    const RoleConversation planner = addConversation(ConversationRole::planner, ConversationAboutKind::item, item.id);
    const Question question = ask(session(), "Colour?", std::nullopt, {}, std::nullopt, QuestionRoute::person,
                                  planner.id, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_REFUSED(inTransaction([&] { signOffRow(session(), item.id); }),
                   "An answer about 'Dark mode' is being changed; the outcome waits for it.");
    answerQuestion(session(), question.id, "Blue", Party::person());
    const Item signedOff = inTransaction([&] { return signOffRow(session(), item.id); });
    EXPECT_TRUE(signedOff.signedOffAt);
    EXPECT_EQ(history(item.id).back().second, "signed_off");
    const auto before = snapshot();
    inTransaction([&] { signOffRow(session(), item.id); });
    EXPECT_TRUE(before == snapshot());
}

TEST_F(TransitionRowsTest, WithdrawingAnOutcomeDeletesItsStoriesAndSignOffInput)
{
    const Item bare = addItem("Bare");
    EXPECT_EQ(inTransaction([&] { return withdrawOutcomeRow(session(), bare.id, "why"); }), bare);
    Item item = addItem("Accounts");
    item.outcome = ItemShape::epic;
    item.outcomeName = "Accounts";
    item.outcomeProposedAt = session().now();
    item = update(item);
    session().insert(OutcomeStory(item.id, 0, "Sign in"));
    const Input signOff = inTransaction([&] {
        return openInputRow(session(),
                            Input(InputKind::signOff, item.id, std::nullopt, std::nullopt, session().now(),
                                  Party::quorl(), std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                  std::nullopt));
    });
    const Input investigate = requestInvestigate(session(), item.id, std::nullopt);
    const Item withdrawn = inTransaction([&] { return withdrawOutcomeRow(session(), item.id, "changed\nmind"); });
    EXPECT_EQ(withdrawn.outcome, std::nullopt);
    EXPECT_TRUE(outcomeStoriesOf(session(), item.id).empty());
    EXPECT_EQ(session().fetch<Input>(signOff.id), std::nullopt);
    EXPECT_TRUE(session().fetch<Input>(investigate.id));
    EXPECT_EQ(history(item.id).back().second, "outcome withdrawn: changed · mind");
}

TEST_F(TransitionRowsTest, ASubtaskWithoutASignedOffShowUnsettlesTheStory)
{
    const Item story = addStory("S");
    const Surface surface = addSurface("Phone");
    const RoleConversation developer = addConversation();
    inTransaction([&] { completeRow(session(), Stage::story(StoryStage::draft), story.id, Party::person()); });
    EXPECT_FALSE(unsettleSubtasks(session(), story.id)) << "nothing to void";
    inTransaction([&] { settleSubtasks(session(), story.id); });
    complete(session(), Stage::story(StoryStage::build), story.id, Party::quorl());
    complete(session(), Stage::story(StoryStage::review), story.id, Party::quorl());
    EXPECT_FALSE(unsettleSubtasks(session(), story.id)) << "no subtasks: still settled";

    const Subtask subtask = addSubtask(story.id, 0);
    const Show approvedShow = addShow(story.id, surface.id, developer.id, subtask.id);
    openLook(approvedShow);
    judged(approvedShow, ShowVerdict::approved);
    advance();
    const Show sentBack = addShow(story.id, surface.id, developer.id, subtask.id);
    openLook(sentBack);
    judged(sentBack, ShowVerdict::sentBack, "again");
    EXPECT_TRUE(unsettleSubtasks(session(), story.id)) << "the latest show counts, not the older approval";
    EXPECT_FALSE(unsettleSubtasks(session(), story.id));
    EXPECT_EQ(currentStage(session(), StageSubject::story(story.id)), Stage::story(StoryStage::subtasks));

    complete(session(), Stage::story(StoryStage::subtasks), story.id, Party::person());
    const auto all = completionsOf(session(), StageSubject::story(story.id), true);
    const auto subtaskRows = std::count_if(all.begin(), all.end(), [](const StageCompletion &completion) {
        return completion.stage == Stage::story(StoryStage::subtasks);
    });
    EXPECT_EQ(subtaskRows, 2) << "the voided completion stays as history";
    EXPECT_EQ(currentStage(session(), StageSubject::story(story.id)), Stage::story(StoryStage::gate));
}

TEST_F(TransitionRowsTest, TheCurrentStageIsTheFirstWithoutALiveCompletion)
{
    const Epic epic = addEpic("E");
    for (EpicStage stage : {EpicStage::proposal, EpicStage::queued, EpicStage::phases, EpicStage::gate})
        complete(session(), Stage::epic(stage), epic.id, Party::quorl());
    EXPECT_EQ(currentStage(session(), StageSubject::epic(epic.id)), Stage::epic(EpicStage::retro));
    complete(session(), Stage::epic(EpicStage::retro), epic.id, Party::quorl());
    EXPECT_EQ(currentStage(session(), StageSubject::epic(epic.id)), std::nullopt);
    inTransaction([&] { voidIfLive(session(), Stage::epic(EpicStage::queued), epic.id); });
    EXPECT_EQ(currentStage(session(), StageSubject::epic(epic.id)), Stage::epic(EpicStage::queued));
}

TEST_F(TransitionRowsTest, CompletingInItsOwnTransactionRecordsWhoCompleted)
{
    const Item story = addStory("S");
    const RoleConversation developer = addConversation();
    const struct {
        Party party;
        StoryStage stage;
        std::optional<QUuid> conversation;
    } cases[] = {{Party::conversation(developer.id), StoryStage::draft, developer.id},
                 {Party::person(), StoryStage::subtasks, std::nullopt},
                 {Party::quorl(), StoryStage::build, std::nullopt}};
    for (const auto &c : cases) {
        const StageCompletion done = complete(session(), Stage::story(c.stage), story.id, c.party);
        EXPECT_EQ(done.completedBy, c.party);
        EXPECT_EQ(done.completedAt, session().now());
        const Event event = eventsOf(story.id).back();
        EXPECT_EQ(event.subjectKind, EventSubjectKind::story);
        EXPECT_EQ(event.conversationID, c.conversation);
        EXPECT_EQ(event.detail, std::string(Stage::story(c.stage).rawValue()));
    }
}

} // namespace
} // namespace quorl::testing
