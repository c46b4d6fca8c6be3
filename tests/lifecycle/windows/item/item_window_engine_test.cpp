#include "app/conversations/conversation_runtime.h"
#include "conversations/views/conversation_view.h"
#include "conversations/views/embedded_conversation.h"
#include "lifecycle/engine/agent_message.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/models/question_drafts.h"
#include "lifecycle/models/work_route.h"
#include "lifecycle/pages/tests/growing_text_field.h"
#include "lifecycle/views/item/item_next_step.h"
#include "lifecycle/windows/engine_window_fixture.h"
#include "lifecycle/windows/item/item_brief.h"
#include "lifecycle/windows/item/item_conversation_pane.h"
#include "lifecycle/windows/item/item_window.h"
#include "lifecycle/windows/item/item_window_content.h"
#include "lifecycle/windows/lifecycle_detail_window.h"
#include "platform/views/scene_registry.h"
#include "record/queries/person_queries.h"
#include "record/uuid_text.h"
#include "support/git_setup.h"
#include "support/user_input.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>

#include <fstream>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// Item windows of a session whose clicks go through the engine to the
// planner's conversation on the fake bridge.
class ItemWindowEngineTest : public EngineWindowTest {
protected:
    ~ItemWindowEngineTest() override
    {
        for (const QUuid &key : drafted)
            QuestionDrafts::shared().remove(key);
    }

    std::unique_ptr<ItemWindow> shown(const QUuid &id)
    {
        auto window =
            std::make_unique<ItemWindow>(*session, record(), id, ItemWindow::Hooks{[] {}, &host.services, &defaults});
        window->resize(1190, 1037);
        window->show();
        EXPECT_TRUE(waitUntil([&] { return window->brief() || window->error(); }));
        // The parts a build added show on the loop's next turn.
        QCoreApplication::sendPostedEvents();
        return window;
    }
    static ItemConversationPane &pane(ItemWindow &window) { return *window.findChild<ItemConversationPane *>(); }
    // Waits for a reload of the window that shows what `shows` looks for.
    static bool awaitDetail(ItemWindow &window, const std::function<bool(const ItemDetail &)> &shows)
    {
        return waitUntil([&] { return window.detail() && window.brief() && shows(*window.detail()); });
    }
    static void settle(ItemWindow &window)
    {
        ASSERT_TRUE(waitUntil([&] { return window.brief() && !window.brief()->runner().sending(); }));
    }
    static std::vector<GrowingTextField *> answerFields(ItemWindow &window)
    {
        const QList<GrowingTextField *> found = window.findChildren<GrowingTextField *>(QStringLiteral("answerField"));
        return {found.begin(), found.end()};
    }

    // A new item whose discussion was started from its brief in its
    // window, and the planner the engine opened for it, null when none.
    struct Discussion {
        Item item;
        std::unique_ptr<ItemWindow> window;
        std::shared_ptr<ConversationRuntime> planner;
    };
    Discussion startDiscussion()
    {
        openEngine();
        Discussion started{add(itemRecord("Scales"), "1a"), nullptr, nullptr};
        started.window = shown(started.item.id);
        testing::mouseClick(started.window->brief()->findChild<QPushButton *>(QStringLiteral("nextStepAction")),
                            Qt::LeftButton);
        settle(*started.window);
        started.planner = awaitRole(ConversationRole::planner, started.item.id);
        return started;
    }

    // Rebuilt parts go later than they hide: the one on screen.
    static QWidget *shownChild(ItemWindow &window, const char *name)
    {
        for (QWidget *found : window.findChildren<QWidget *>(QString::fromLatin1(name)))
            if (found->isVisible())
                return found;
        return nullptr;
    }

    std::vector<QUuid> drafted;
};

TEST_F(ItemWindowEngineTest, StartingTheDiscussionOpensThePlannerBesideTheBrief)
{
    openEngine();
    Item item = itemRecord("Scales");
    item.body = "Sell tea by weight.";
    item = add(item, "1a");
    const auto window = shown(item.id);
    ASSERT_TRUE(window->brief());
    EXPECT_FALSE(pane(*window).conversation());
    auto *start = window->brief()->findChild<QPushButton *>(QStringLiteral("nextStepAction"));
    ASSERT_TRUE(start);
    EXPECT_EQ(start->text(), QStringLiteral("Start discussion"));

    testing::mouseClick(start, Qt::LeftButton);
    testing::mouseClick(start, Qt::LeftButton);
    settle(*window);
    EXPECT_EQ(window->brief()->runner().issue(), std::nullopt);
    const std::shared_ptr<ConversationRuntime> planner = awaitRole(ConversationRole::planner, item.id);
    ASSERT_TRUE(planner) << "the engine opened the item's planner";
    EXPECT_EQ(planners(item.id).size(), 1u) << "two quick clicks start one planner";
    ASSERT_TRUE(waitUntil([&] { return pane(*window).conversation() != nullptr; }));
    EXPECT_EQ(pane(*window).conversation()->runtime(), planner);
    const std::vector<std::string> opening = awaitTurns(planner->id(), 1);
    EXPECT_NE(opening[0].find(LifecycleEngine::plannerStart(item)), std::string::npos);

    ASSERT_TRUE(awaitDetail(*window, [](const ItemDetail &detail) { return detail.stage != PlanningStage::notStarted; }))
        << "the engine's commit reloads the window";
    EXPECT_EQ(ItemNextStep::of(*window->detail()).action, std::nullopt) << "no second start is offered";
    EXPECT_FALSE(window->brief()->findChild<QPushButton *>(QStringLiteral("nextStepAction")));
    EXPECT_TRUE(awaitViewReads(*window));
}

TEST_F(ItemWindowEngineTest, APlannerThatCannotStartSaysWhyOnTheBriefAndStartsAgainFromIt)
{
    // The bridge refuses the planner's first turn, as the agent program does
    // without a sign-in, and takes every turn after it.
    bridge.on("turn/start", FakeReaction::failure(-32000, "Not logged in · Please run /login"));
    const auto [item, window, planner] = startDiscussion();
    ASSERT_TRUE(planner);
    ASSERT_TRUE(awaitDetail(*window, [](const ItemDetail &detail) { return detail.startFailure.has_value(); }))
        << "the brief hears of the failed start";
    EXPECT_EQ(window->detail()->startFailure->conversation, planner->id());
    EXPECT_NE(window->detail()->startFailure->cause.find("Not logged in · Please run /login"), std::string::npos)
        << window->detail()->startFailure->cause;
    EXPECT_EQ(ItemNextStep::of(*window->detail()).lead, "The planner could not start");
    QPushButton *again = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        again = qobject_cast<QPushButton *>(shownChild(*window, "nextStepAction"));
        return again && again->text() == QStringLiteral("Start again");
    }));

    testing::mouseClick(again, Qt::LeftButton);
    const std::vector<std::string> sent = awaitTurns(planner->id(), 2);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], sent[0]) << "the opening goes again";
    ASSERT_TRUE(awaitDetail(*window, [](const ItemDetail &detail) { return !detail.startFailure; }));
    EXPECT_EQ(planner->error(), std::nullopt);
    EXPECT_EQ(planners(item.id).size(), 1u) << "no second planner";
    EXPECT_TRUE(awaitViewReads(*window));
}

// Started again, the planner shows on the brief that it is starting, until
// its agent fails again or answers. Each turn after the first holds at a
// gate of its own, which the test opens, before it ends.
TEST_F(ItemWindowEngineTest, APlannerStartedAgainIsStartingUntilItFailsAgainOrAnswers)
{
    const std::filesystem::path failing = home / "fail-again";
    const std::filesystem::path answering = home / "answer";
    const auto held = [](const std::filesystem::path &gate, std::vector<JSONValue> then) {
        std::vector<JSONValue> steps{
            runStep({"sh", "-c", "while [ ! -e \"$0\" ]; do sleep 0.02; done", gate.string()})};
        steps.insert(steps.end(), then.begin(), then.end());
        FakeReaction reaction = FakeReaction::reply(JSONValue::makeObject(), std::move(steps));
        reaction.before.push_back(claudeState("running"));
        return reaction;
    };
    bridge.on("turn/start", FakeReaction::failure(-32000, "Not logged in · Please run /login"));
    bridge.on("turn/start",
              held(failing, {claudeEvent(JSONValue::makeObject({{"type", "result"},
                                                                {"uuid", "result-refused"},
                                                                {"is_error", true},
                                                                {"result", "API Error: 403 Not for this account"}})),
                             claudeState("idle")}));
    bridge.on("turn/start", held(answering, claudeReply("What should the scales weigh?")));
    const auto [item, window, planner] = startDiscussion();
    ASSERT_TRUE(planner);
    const auto lead = [&] { return window->detail() ? ItemNextStep::of(*window->detail()).lead : std::string(); };
    const auto startAgain = [&] {
        QPushButton *again = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            again = qobject_cast<QPushButton *>(shownChild(*window, "nextStepAction"));
            return again && again->text() == QStringLiteral("Start again");
        })) << lead();
        if (again)
            testing::mouseClick(again, Qt::LeftButton);
    };

    startAgain();
    ASSERT_TRUE(waitUntil([&] { return lead() == "The planner is starting"; })) << lead();
    EXPECT_TRUE(ItemNextStep::of(*window->detail()).working);
    EXPECT_FALSE(shownChild(*window, "nextStepAction")) << "nothing to start while it starts";
    std::ofstream(failing.string()).put('\n');
    ASSERT_TRUE(waitUntil([&] { return lead() == "The planner could not start"; })) << lead();
    EXPECT_NE(ItemNextStep::of(*window->detail()).rest->find("Not for this account"), std::string::npos);

    startAgain();
    ASSERT_TRUE(waitUntil([&] { return lead() == "The planner is starting"; })) << lead();
    std::ofstream(answering.string()).put('\n');
    ASSERT_TRUE(waitUntil([&] { return !planner->busy(); }));
    ASSERT_TRUE(waitUntil([&] { return lead() == "Discussion"; })) << lead();
    EXPECT_EQ(planner->error(), std::nullopt);
    EXPECT_EQ(awaitTurns(planner->id(), 3).size(), 3u);
    EXPECT_TRUE(awaitViewReads(*window));
}

TEST_F(ItemWindowEngineTest, AnswersSentFromTheCardsReachThePlannerAndOnlyTheirDraftsGo)
{
    const Conversation scales = plannerOf("1a");
    const Conversation jars = plannerOf("2a");
    // Saved before the session opens, so it loads them.
    openEngine();
    add(itemRecord("Scales"), "1a");
    add(itemRecord("Jars"), "2a");
    row(scales);
    row(jars);
    const std::vector<Question> asked =
        askPerson(scales, {"Which scale first?", "Grams or ounces?"}, {"The kitchen scale", "The shop scale"});
    const std::vector<Question> elsewhere = askPerson(jars, {"Glass or tin?"});

    const auto window = shown(fixedID("1a"));
    ASSERT_TRUE(window->brief());
    ASSERT_EQ(window->detail()->openQuestions().size(), 2u);
    const ItemDetail::Asked first = window->detail()->openQuestions()[0];
    ASSERT_EQ(first.options.size(), 2u);
    const QUuid otherKey =
        runTask(store().perform([id = elsewhere[0].id](StoreSession &s) { return inputsAbout(s, id, true); }))
            .front()
            .id;
    drafted = {*first.input, *window->detail()->openQuestions()[1].input, otherKey};
    QuestionDrafts::shared().setText(otherKey, "Tin");

    auto *send = window->findChild<QPushButton *>(QStringLiteral("sendAnswers"));
    ASSERT_TRUE(send);
    window->findChild<QAbstractButton *>(first.options[1].id.toString(QUuid::WithoutBraces))->click();
    ASSERT_EQ(answerFields(*window).size(), 2u);
    answerFields(*window)[1]->setPlainText(QStringLiteral("Grams"));
    ASSERT_TRUE(send->isEnabled());
    testing::mouseClick(send, Qt::LeftButton);
    settle(*window);
    EXPECT_EQ(window->brief()->runner().issue(), std::nullopt);

    const std::vector<std::string> told = awaitTurns(scales.id, 1);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0],
              fromPerson(AgentMessageKind::answer, "The person\u2019s answers to 2 of your questions:\n\nQuestion "
                                                       + lower(asked[0].id) + ":\n\n> Which scale first?\n\nThe shop scale"
                                                       + "\n\nQuestion " + lower(asked[1].id)
                                                       + ":\n\n> Grams or ounces?\n\nGrams"));
    EXPECT_TRUE(turns(jars.id).empty()) << "the other planner hears nothing";
    EXPECT_FALSE(QuestionDrafts::shared().draft(*first.input));
    EXPECT_TRUE(QuestionDrafts::shared().draft(otherKey)) << "another item's draft stays";
    ASSERT_TRUE(awaitDetail(*window, [](const ItemDetail &detail) { return detail.openQuestions().empty(); }));
    EXPECT_EQ(window->detail()->answered().size(), 2u);
    EXPECT_TRUE(awaitViewReads(*window));
}

TEST_F(ItemWindowEngineTest, APlannersPopOutOpensItsItemsWindowWithTheBriefBesideTheConversation)
{
    const Conversation scales = plannerOf("1a");
    openEngine();
    add(itemRecord("Scales"), "1a");
    row(scales);
    SceneRegistry scenes;
    host.services.scenes = &scenes;
    // As the program declares it.
    LifecycleDetailWindow::Contents contents;
    contents.item = itemWindowContent(&host.services, &defaults);
    declareLifecycleDetailScene(scenes, *root, std::move(contents));

    const std::shared_ptr<ConversationRuntime> planner = session->runtime(scales.id);
    ASSERT_TRUE(planner);
    ConversationView view(*session, planner, host.services, ConversationViewOptions{});
    view.show();
    auto *popOut = view.findChild<QAbstractButton *>(QStringLiteral("popOut"));
    ASSERT_TRUE(popOut);
    popOut->click();
    const std::vector<QWidget *> opened = scenes.windows(QStringLiteral("lifecycle-detail"));
    ASSERT_EQ(opened.size(), 1u);
    ItemWindow *window = opened.front()->findChild<ItemWindow *>();
    ASSERT_TRUE(window);
    ASSERT_TRUE(waitUntil([&] { return window->brief() != nullptr; }));
    EXPECT_EQ(window->detail()->id, fixedID("1a"));
    ASSERT_TRUE(waitUntil([&] { return pane(*window).conversation() != nullptr; }));
    EXPECT_EQ(pane(*window).conversation()->runtime(), planner) << "its planner beside the brief";
    popOut->click();
    EXPECT_EQ(scenes.windows(QStringLiteral("lifecycle-detail")).size(), 1u) << "one window per item";
    EXPECT_TRUE(awaitViewReads(view) && awaitViewReads(*opened.front()));
    for (QWidget *each : scenes.windows(QStringLiteral("lifecycle-detail")))
        delete each;
}

TEST_F(ItemWindowEngineTest, SettingsChosenInTwoWindowsOfOneItemAtOnceBothHold)
{
    openEngine();
    const Item item = add(itemRecord("Scales"), "1a");
    const auto one = shown(item.id);
    const auto other = shown(item.id);
    QWidget *priority = shownChild(*one, "priorityChoice");
    QWidget *becomes = shownChild(*other, "becomesChoice");
    ASSERT_TRUE(priority && becomes);
    // The second click comes before its window has heard of the first.
    testing::mouseClick(becomes, Qt::LeftButton, {}, QPoint(becomes->width() - 4, becomes->height() / 2));
    testing::mouseClick(priority, Qt::LeftButton, {}, QPoint(priority->width() - 4, priority->height() / 2));
    settle(*one);
    settle(*other);
    EXPECT_EQ(one->brief()->runner().issue(), std::nullopt);
    EXPECT_EQ(other->brief()->runner().issue(), std::nullopt);
    const Item after = *runTask(store().fetch<Item>(item.id));
    EXPECT_EQ(after.becomes, ItemShape::epic) << "the priority's write kept the shape chosen in the other window";
    EXPECT_EQ(after.priority, ItemPriority::high);
    for (ItemWindow *window : {one.get(), other.get()})
        EXPECT_TRUE(awaitDetail(*window, [](const ItemDetail &detail) {
            return detail.becomes == ItemShape::epic && detail.priority == ItemPriority::high;
        })) << "each window reloads to both choices";
}

TEST_F(ItemWindowEngineTest, TheNextStepOfAWrittenItemLeadsOnToWhatItsPlanWrote)
{
    // A story starts in a worktree of the project's repository.
    setUpGit(project, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
    setUpGit(project, {QStringLiteral("add"), QStringLiteral("README.md")});
    setUpGit(project, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("Start")});
    openEngine();
    Item planned = itemRecord("Accounts", Resolution::planned);
    planned.resolvedAt = clock.now();
    planned = add(planned, "1a");
    Epic accounts = epicRecord("Sign-in");
    accounts.itemID = planned.id;
    accounts = add(accounts, "e1");
    Item storied = itemRecord("Receipts", Resolution::planned);
    storied.resolvedAt = clock.now();
    storied = add(storied, "2a");
    Item receipt = itemRecord("Mail the receipt", Resolution::story);
    receipt.planItemID = storied.id;
    receipt = add(receipt, "51");

    const auto epicWindow = shown(planned.id);
    auto *view = epicWindow->brief()->findChild<QPushButton *>(QStringLiteral("nextStepAction"));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->text(), QStringLiteral("View epic"));
    testing::mouseClick(view, Qt::LeftButton);
    EXPECT_EQ(WorkRoute::shared().epic(), (EpicRoute{accounts.id, EpicSection{EpicSection::Kind::plan, std::nullopt}}));
    EXPECT_EQ(session->section(), WorkspaceSection::epics);
    WorkRoute::shared().setEpic(std::nullopt);

    const auto storyWindow = shown(storied.id);
    auto *startNow = storyWindow->brief()->findChild<QPushButton *>(QStringLiteral("nextStepAction"));
    ASSERT_TRUE(startNow);
    EXPECT_EQ(startNow->text(), QStringLiteral("Start now"));
    testing::mouseClick(startNow, Qt::LeftButton);
    settle(*storyWindow);
    EXPECT_EQ(storyWindow->brief()->runner().issue(), std::nullopt);
    EXPECT_TRUE(awaitRole(ConversationRole::developer, receipt.id)) << "the story's developer starts";
}

} // namespace
} // namespace quorl::testing
