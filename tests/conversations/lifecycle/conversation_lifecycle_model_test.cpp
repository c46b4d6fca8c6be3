#include "lifecycle_record_fixture.h"

#include "conversations/lifecycle/conversation_lifecycle_model.h"
#include "record/types/option.h"
#include "recording_actions.h"
#include "support/wait_until.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace quorl::testing {
namespace {

class LifecycleModelTest : public LifecycleRecordTest {
protected:
    ConversationLifecycleModel model{clock, reading()};
    Source source;
    Item story = addStory("Checkout");
    Surface phone = addSurface("Phone");
    RoleConversation developerRow = addRoleConversation(ConversationRole::developer, ConversationAboutKind::story,
                                                        story.id, minutesAgo(60));
    Conversation record = storyConversation();
    Show show = addShow(story.id, std::nullopt, phone.id, developerRow.id, minutesAgo(20));
    Input look = addInput(InputKind::look, show.id, minutesAgo(20));

    Conversation storyConversation()
    {
        Conversation saved = conversation(ConversationRole::developer, subjectOf("story", story.id), minutesAgo(60),
                                          projectRoot.string());
        saved.id = developerRow.id;
        return saved;
    }

    // Actions that record an option finish only after the store's
    // executor has answered on the event loop.
    void settle() { ASSERT_TRUE(waitUntil([&] { return !model.sending(); })); }

    void loadModel(std::optional<std::filesystem::path> project = std::nullopt)
    {
        runTask(model.load(store, project ? project : std::optional(projectRoot), record, record.id));
    }
};

TEST_F(LifecycleModelTest, LoadsOnlyTheFactsOfTheOpenProject)
{
    runTask(model.load(nullptr, projectRoot, record, record.id));
    EXPECT_FALSE(model.facts());
    EXPECT_FALSE(model.issue());

    record.workflowProject = "/home/ann/other";
    loadModel();
    EXPECT_FALSE(model.facts());
    EXPECT_EQ(model.issue(), "Its project is not open.");

    record.workflowProject = projectRoot.string() + "/./";
    loadModel();
    ASSERT_TRUE(model.facts());
    EXPECT_EQ(model.facts()->review->inputID, look.id);
    EXPECT_FALSE(model.issue());

    Conversation unrelated = conversation(ConversationRole::adhoc, std::nullopt, now, "/home/ann/other");
    runTask(model.load(store, projectRoot, unrelated, unrelated.id));
    ASSERT_TRUE(model.facts());
    EXPECT_FALSE(model.facts()->review);
}

TEST_F(LifecycleModelTest, FailedLoadKeepsThePreviousFactsAndSaysWhy)
{
    loadModel();
    const ConversationLifecycle before = *model.facts();
    runTask(store->remove<Item>(story.id));
    loadModel();
    EXPECT_EQ(model.facts(), before);
    EXPECT_EQ(model.issue(), "This conversation's story or item is not in the record.");
}

TEST_F(LifecycleModelTest, LoadWithoutReviewEndsTheNoteBeingWritten)
{
    loadModel();
    model.setWriting(InputVerdict::sentBack);
    loadModel();
    EXPECT_EQ(model.writing(), InputVerdict::sentBack);
    runTask(store->remove<Show>(show.id));
    loadModel();
    EXPECT_FALSE(model.writing());
}

TEST_F(LifecycleModelTest, JudgingClearsTheReviewBeforeItCallsDone)
{
    loadModel();
    model.setWriting(InputVerdict::sentBack);
    std::vector<std::string> seenByDone;
    model.judge(InputVerdict::approved, source, "Looks right.", [&] {
        seenByDone.push_back(model.writing() ? "writing" : "not writing");
        seenByDone.push_back(model.facts()->review ? "review" : "no review");
        seenByDone.push_back(model.sending() ? "sending" : "not sending");
    });
    EXPECT_EQ(source.acting->answers,
              (std::vector<RecordingActions::Answer>{{look.id, InputVerdict::approved, "Looks right."}}));
    EXPECT_EQ(seenByDone, (std::vector<std::string>{"not writing", "no review", "sending"}));
    EXPECT_FALSE(model.sending());

    bool called = false;
    model.judge(InputVerdict::approved, source, std::nullopt, [&] { called = true; });
    EXPECT_FALSE(called);
    EXPECT_EQ(source.acting->answers.size(), 1u);
}

TEST_F(LifecycleModelTest, ASecondActionWhileOneRunsDoesNothing)
{
    loadModel();
    source.acting->holding = true;
    model.judge(InputVerdict::approved, source, std::nullopt);
    EXPECT_TRUE(model.sending());
    model.judge(InputVerdict::sentBack, source, std::nullopt);
    model.greenLight({QUuid::createUuid(), "Epic", false, std::nullopt}, source);
    EXPECT_EQ(source.acting->answers.size(), 1u);
    source.acting->release();
    settle();
    EXPECT_FALSE(model.facts()->review);
}

TEST_F(LifecycleModelTest, FailedActionsLeaveTheirSentenceAndThePrompt)
{
    loadModel();
    source.open = false;
    model.judge(InputVerdict::approved, source, std::nullopt);
    EXPECT_EQ(model.verdictError(), "No project record is open.");
    EXPECT_FALSE(model.sending());
    EXPECT_TRUE(model.facts()->review);

    source.open = true;
    source.acting->refusal = "This input is already answered.";
    bool called = false;
    model.judge(InputVerdict::approved, source, std::nullopt, [&] { called = true; });
    EXPECT_EQ(model.verdictError(), "This input is already answered.");
    EXPECT_FALSE(called);
    EXPECT_TRUE(model.facts()->review);

    source.acting->refusal.reset();
    model.judge(InputVerdict::approved, source, std::nullopt);
    EXPECT_FALSE(model.verdictError());
}

TEST_F(LifecycleModelTest, AnswersGoOutAsTheOptionsTitleOrTheTrimmedWords)
{
    const Question question = addQuestion(record.id, "Card or cash?", minutesAgo(10));
    const Input input = addInput(InputKind::answer, question.id, minutesAgo(10), story.id);
    const Option card = add(Option(OptionAboutKind::question, question.id, 0, "Card", "", true));
    const Question other = addQuestion(record.id, "Colour?", minutesAgo(9));
    const Input otherInput = addInput(InputKind::answer, other.id, minutesAgo(9));
    loadModel();
    ASSERT_EQ(model.facts()->questions.size(), 2u);
    const auto asked = model.facts()->questions[0];
    ASSERT_EQ(asked.id, input.id);

    model.answer(asked, std::nullopt, " \n\t ", store, source);
    EXPECT_TRUE(source.acting->answers.empty());

    bool done = false;
    model.answer(asked, asked.options[0], "typed words", store, source, [&] { done = true; });
    settle();
    EXPECT_TRUE(done);
    EXPECT_EQ(source.acting->answers.back(), (RecordingActions::Answer{input.id, InputVerdict::answered, "Card"}));
    EXPECT_EQ(runTask(store->fetch<Input>(input.id))->optionID, card.id);
    ASSERT_EQ(model.facts()->questions.size(), 1u);
    EXPECT_EQ(model.facts()->questions[0].id, otherInput.id);

    const ConversationLifecycle::AskedQuestion::Choice elsewhere{card.id, "Card"};
    model.answer(model.facts()->questions[0], elsewhere, "", nullptr, source);
    EXPECT_EQ(source.acting->answers.back(), (RecordingActions::Answer{otherInput.id, InputVerdict::answered, "Card"}));
    EXPECT_FALSE(runTask(store->fetch<Input>(otherInput.id))->optionID);

    const ConversationLifecycle::AskedQuestion gone{QUuid::createUuid(), "?", {}, {}, {}, false};
    model.answer(gone, std::nullopt, "  Blue \n", store, source);
    EXPECT_EQ(source.acting->answers.back().note, "Blue");
}

TEST_F(LifecycleModelTest, AnAnswerOutlivesThePageThatGaveIt)
{
    const Question question = addQuestion(record.id, "Card or cash?", minutesAgo(10));
    const Input input = addInput(InputKind::answer, question.id, minutesAgo(10), story.id);
    add(Option(OptionAboutKind::question, question.id, 0, "Card", "", true));
    loadModel();
    const auto asked = model.facts()->questions[0];
    auto page = std::make_unique<Source>();
    const std::shared_ptr<RecordingActions> acting = page->acting;
    // The option is recorded on the store's executor; the page closes
    // before that answers.
    model.answer(asked, asked.options[0], "", store, *page);
    page.reset();
    settle();
    EXPECT_FALSE(model.verdictError());
    ASSERT_EQ(acting->answers.size(), 1u);
    EXPECT_EQ(acting->answers.back(), (RecordingActions::Answer{input.id, InputVerdict::answered, "Card"}));
}

// The conversation, and its model with it, may close while a load or an
// action waits; the end of the wait then finds nothing to write to.
TEST_F(LifecycleModelTest, AModelClosedWhileItWaitsIsLeftAlone)
{
    const Question question = addQuestion(record.id, "Card or cash?", minutesAgo(10));
    addInput(InputKind::answer, question.id, minutesAgo(10), story.id);
    add(Option(OptionAboutKind::question, question.id, 0, "Card", "", true));
    loadModel();
    const ConversationLifecycle::AskedQuestion asked = model.facts()->questions[0];
    bool done = false;
    const auto finished = [&] { done = true; };
    // A load hands back its task; an action waits on the held answer.
    using Start = std::function<std::optional<QCoro::Task<void>>(ConversationLifecycleModel &)>;
    const std::pair<const char *, Start> cases[] = {
        {"load",
         [&](ConversationLifecycleModel &closing) { return closing.load(store, projectRoot, record, record.id); }},
        {"judge",
         [&](ConversationLifecycleModel &closing) {
             closing.judge(InputVerdict::approved, source, std::nullopt, finished);
             return std::nullopt;
         }},
        // The option is recorded on the store's executor first.
        {"answer",
         [&](ConversationLifecycleModel &closing) {
             closing.answer(asked, asked.options[0], "", store, source, finished);
             return std::nullopt;
         }},
        {"green light",
         [&](ConversationLifecycleModel &closing) {
             closing.greenLight({QUuid::createUuid(), "Epic", false, std::nullopt}, source);
             return std::nullopt;
         }},
    };
    source.acting->holding = true;
    for (const auto &[wait, start] : cases) {
        auto closing = std::make_unique<ConversationLifecycleModel>(clock, reading());
        runTask(closing->load(store, projectRoot, record, record.id));
        std::optional<QCoro::Task<void>> loading = start(*closing);
        closing.reset();
        if (loading) {
            runTask(std::move(*loading));
        } else {
            ASSERT_TRUE(waitUntil([&] { return bool(source.acting->waiting); })) << wait;
            source.acting->release();
        }
        EXPECT_FALSE(done) << wait;
    }
}

TEST_F(LifecycleModelTest, RecordingAnOptionOfAnotherQuestionFails)
{
    const Question question = addQuestion(record.id, "Card or cash?", minutesAgo(10));
    addInput(InputKind::answer, question.id, minutesAgo(10));
    const Question other = addQuestion(record.id, "Colour?", minutesAgo(9));
    const Option blue = add(Option(OptionAboutKind::question, other.id, 0, "Blue", "", true));
    loadModel();
    model.answer(model.facts()->questions[0], ConversationLifecycle::AskedQuestion::Choice{blue.id, "Blue"}, "", store,
                 source);
    settle();
    EXPECT_EQ(model.verdictError(), "That option belongs to another show or question.");
    EXPECT_TRUE(source.acting->answers.empty());
    EXPECT_EQ(model.facts()->questions.size(), 1u);
}

TEST_F(LifecycleModelTest, GreenLightRemovesOnlyThatWait)
{
    const Item plan = addItem("Plan");
    const Epic first = addEpic("First", plan.id);
    const Epic second = addEpic("Second", plan.id);
    const Input firstInput = addInput(InputKind::greenLight, first.id, minutesAgo(5));
    const Input secondInput = addInput(InputKind::greenLight, second.id, minutesAgo(4));
    Conversation planner = conversation(ConversationRole::planner, subjectOf("item", plan.id), now,
                                        projectRoot.string());
    runTask(model.load(store, projectRoot, planner, planner.id));
    ASSERT_EQ(model.facts()->greenLights.size(), 2u);
    model.greenLight(model.facts()->greenLights[0], source);
    EXPECT_EQ(source.acting->answers.back(),
              (RecordingActions::Answer{firstInput.id, InputVerdict::greenLight, std::nullopt}));
    ASSERT_EQ(model.facts()->greenLights.size(), 1u);
    EXPECT_EQ(model.facts()->greenLights[0].id, secondInput.id);
}

TEST_F(LifecycleModelTest, NotesGoOutOnlyFromACleanComposer)
{
    loadModel();
    struct Case {
        std::optional<InputVerdict> writing;
        std::string draft;
        bool staged;
        int staging;
        bool expected;
    };
    const Case cases[] = {
        {InputVerdict::sentBack, "Too dark.", false, 0, true},
        {std::nullopt, "Too dark.", false, 0, false},
        {InputVerdict::sentBack, " \n ", false, 0, false},
        {InputVerdict::sentBack, "Too dark.", true, 0, false},
        {InputVerdict::redirect, "Too dark.", false, 1, false},
    };
    for (const Case &each : cases) {
        model.setWriting(each.writing);
        Composer composer;
        composer.text = each.draft;
        composer.staged = each.staged;
        composer.staging = each.staging;
        EXPECT_EQ(model.canSendNote(composer), each.expected) << each.draft;
    }

    model.setWriting(InputVerdict::sentBack);
    auto composer = std::make_shared<Composer>();
    composer->text = "\n  Too dark. \n";
    model.sendNote(composer, source);
    EXPECT_EQ(source.acting->answers.back(), (RecordingActions::Answer{look.id, InputVerdict::sentBack, "Too dark."}));
    EXPECT_EQ(composer->text, "");
    EXPECT_FALSE(model.writing());
    EXPECT_FALSE(model.facts()->review);
}

TEST_F(LifecycleModelTest, NoteAnsweredAfterTheComposerClosedFailsNothing)
{
    loadModel();
    model.setWriting(InputVerdict::sentBack);
    source.acting->holding = true;
    auto composer = std::make_shared<Composer>();
    composer->text = "Too dark.";
    model.sendNote(composer, source);
    composer.reset();
    source.acting->release();
    settle();
    EXPECT_FALSE(model.verdictError());
    EXPECT_FALSE(model.facts()->review);
}

} // namespace
} // namespace quorl::testing
