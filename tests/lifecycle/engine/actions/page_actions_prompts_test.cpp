#include "page_actions_fixture.h"

#include "conversations/lifecycle/conversation_lifecycle_model.h"
#include "lifecycle/engine/agent_message.h"
#include "record/setup/surface.h"
#include "record/types/epic.h"
#include "record/types/input.h"
#include "record/types/item.h"
#include "record/types/question.h"
#include "record/types/show.h"
#include "support/wait_until.h"

namespace quorl::testing {
namespace {

class PageActionsPromptsTest : public PageActionsTest {
protected:
    template<typename T>
    T insert(T record)
    {
        return runTask(store().insert(std::move(record)));
    }
    void settle(const ConversationLifecycleModel &model)
    {
        ASSERT_TRUE(waitUntil([&] { return !model.sending(); }));
    }
};

// The lifecycle panel of a developer's conversation, acting through the
// session's real engine: its verdicts and answers reach the agent.
TEST_F(PageActionsPromptsTest, TheConversationsPromptsActOnTheRecordThroughTheEngine)
{
    const QUuid storyID = fixedID("5a");
    const Conversation developer =
        member(ConversationRole::developer, ConversationAbout{ConversationAboutKind::story, storyID});
    openEngine();
    add(itemRecord("Checkout", Resolution::story), "5a");
    row(developer);
    const QUuid surface = insert(surfaceRecord("Browser")).id;
    const QUuid approved = insert(showRecord(storyID, surface, developer.id, "The total.")).id;
    const QUuid lookInput = insert(inputRecord(InputKind::look, approved)).id;
    ConversationLifecycleModel model(clock, LifecycleReading::system());
    runTask(model.load(session->record(), project, developer, developer.id));
    ASSERT_TRUE(model.facts() && model.facts()->review);

    model.judge(InputVerdict::approved, *session, std::nullopt);
    settle(model);
    EXPECT_FALSE(model.verdictError());
    EXPECT_EQ(awaitTurns(developer.id, 1).back(),
              fromPerson(AgentMessageKind::verdict, "The person\u2019s verdict on your show of \u2018Checkout\u2019 (show "
                                                        + lower(approved) + "): approved."));
    EXPECT_FALSE(runTask(store().fetch<Input>(lookInput))->isOpen());
    // The story's Build is not complete, so its review could not start.
    ASSERT_TRUE(session->issue());
    EXPECT_TRUE(session->issue()->starts_with("The verdict is recorded; the review of \u2018Checkout\u2019 could "
                                              "not start: "))
        << *session->issue();

    const QUuid sentBack = insert(showRecord(storyID, surface, developer.id, "The tax line.")).id;
    insert(inputRecord(InputKind::look, sentBack));
    runTask(model.load(session->record(), project, developer, developer.id));
    ASSERT_TRUE(model.facts() && model.facts()->review);
    model.judge(InputVerdict::sentBack, *session, "Round it\nup.");
    settle(model);
    EXPECT_EQ(awaitTurns(developer.id, 2).back(),
              fromPerson(AgentMessageKind::verdict, "The person\u2019s verdict on your show of \u2018Checkout\u2019 (show "
                                                        + lower(sentBack) + "): sent back.\n\nRound it\nup."));

    const QUuid question = insert(questionRecord(developer.id, "Which tax?")).id;
    insert(inputRecord(InputKind::answer, question));
    runTask(model.load(session->record(), project, developer, developer.id));
    ASSERT_TRUE(model.facts());
    ASSERT_EQ(model.facts()->questions.size(), 1u);
    model.answer(model.facts()->questions.front(), std::nullopt, "Sales tax.", session->record(), *session);
    settle(model);
    EXPECT_EQ(awaitTurns(developer.id, 3).back(),
              fromPerson(AgentMessageKind::answer, "The person\u2019s answer to your question:\n\nQuestion "
                                                       + lower(question) + ":\n\n> Which tax?\n\nSales tax."));
    EXPECT_TRUE(waitUntil([&] { return engine().runningSurfaceTasks() == 0; }));
}

TEST_F(PageActionsPromptsTest, AGreenLightForARePlanReachesTheEpicsCoordinator)
{
    const QUuid epicID = fixedID("e1");
    const Conversation coordinator =
        member(ConversationRole::coordinator, ConversationAbout{ConversationAboutKind::epic, epicID});
    openEngine();
    Epic started = epicRecord("Tins");
    started.planHash = "plan-2";
    started.signedOffAt = Date{};
    started.buildStartedAt = Date{};
    started = add(started, "e1");
    row(coordinator);
    const QUuid waiting = insert(inputRecord(InputKind::greenLight, epicID)).id;

    ConversationLifecycleModel model(clock, LifecycleReading::system());
    model.greenLight({waiting, "Tins", true, std::nullopt}, *session);
    settle(model);
    EXPECT_FALSE(model.verdictError());
    EXPECT_FALSE(runTask(store().fetch<Input>(waiting))->isOpen());
    EXPECT_EQ(awaitTurns(coordinator.id, 1),
              std::vector<std::string>{AgentMessage::person(AgentMessageKind::greenLight,
                                                            "The person signed off your re-plan. Quorl has told the "
                                                            "epic's running developers; message a story only if the "
                                                            "change asks something different of it.")
                                           .text()});
    EXPECT_EQ(reloads(), 1);
}

} // namespace
} // namespace quorl::testing
