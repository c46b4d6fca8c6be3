#include "app/conversations/conversation_runtime.h"
#include "conversations/views/conversation_view.h"
#include "conversations/views/embedded_conversation.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/pages/releases/epic_release_pointer_view.h"
#include "lifecycle/pages/releases/release_popout_window.h"
#include "lifecycle/windows/engine_window_fixture.h"
#include "lifecycle/windows/epic/epic_retro_pane.h"
#include "lifecycle/windows/epic/epic_window.h"
#include "lifecycle/windows/work/work_popout_window.h"
#include "platform/views/scene_registry.h"
#include "record/queries/person_queries.h"
#include "record/queries/stage_completion.h"
#include "record/releases/release.h"
#include "record/releases/release_composition_operations.h"
#include "record/types/event.h"
#include "record/types/party.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

using EngineSectionKind = EpicSection::Kind;

// The epic "Checkout" with its story "Basket" on a session acting through
// its engine, whose role conversations the fake bridge answers.
class EpicWindowEngineTest : public EngineWindowTest {
protected:
    Epic checkout = epicRecord("Checkout");
    Item basket = itemRecord("Basket", Resolution::story);

    void addCheckout()
    {
        checkout = add(checkout, "e1");
        basket.epicID = checkout.id;
        basket = add(basket, "51");
    }
    std::unique_ptr<EpicWindow> window(EpicSection section)
    {
        EpicWindow::Hooks hooks;
        hooks.conversations = &host.services;
        return std::make_unique<EpicWindow>(*session, record(), std::make_shared<const WorkSnapshot>(snapshot()),
            checkout.id, section, true, std::move(hooks));
    }
    EpicEntry entry() const { return *snapshot().epic(checkout.id); }
    // Its gate green and the epic released: the retro's time.
    void readyAndReleased()
    {
        runTask(store().insert(
            StageCompletion(Stage::epic(EpicStage::gate), checkout.id, clock.now(), Party::quorl())));
        runTask(store().insert(Event(clock.now(), EventKind::released, EventSubjectKind::epic, checkout.id)));
    }
    bool closed(const QUuid &conversation)
    {
        const std::vector<RoleConversation> rows = runTask(
            store().perform([id = checkout.id](StoreSession &s) { return conversationsAbout(s, id); }));
        return std::any_of(rows.begin(), rows.end(),
                           [&](const RoleConversation &row) { return row.id == conversation && row.closedAt; });
    }
};

TEST_F(EpicWindowEngineTest, StartPlanningOpensThePlannerWhoseConversationTheSectionThenShows)
{
    openEngine();
    addCheckout();
    auto shown = window(EpicSection{EngineSectionKind::settings, std::nullopt});
    QPushButton *start = shown->nextStepButton();
    ASSERT_TRUE(start);
    EXPECT_EQ(start->text(), QStringLiteral("Start planning"));
    start->click();
    start->click();
    EXPECT_EQ(shown->section(), (EpicSection{EngineSectionKind::planner, std::nullopt}));
    ASSERT_TRUE(waitUntil([&] { return !shown->taking(); }));
    EXPECT_EQ(shown->issue(), std::nullopt);

    const std::shared_ptr<ConversationRuntime> planner = awaitRole(ConversationRole::planner, checkout.id);
    ASSERT_TRUE(planner);
    EXPECT_EQ(planners(checkout.id).size(), 1u) << "a double click plans once";
    const std::vector<std::string> opening = awaitTurns(planner->id(), 1);
    EXPECT_NE(opening[0].find(LifecycleEngine::planEpicNow(checkout, {basket})), std::string::npos);

    shown->setSnapshot(std::make_shared<const WorkSnapshot>(snapshot()));
    auto *embedded = qobject_cast<EmbeddedConversation *>(shown->detail());
    ASSERT_TRUE(embedded) << "the planner's section shows its conversation";
    EXPECT_EQ(embedded->runtime(), planner);
    EXPECT_TRUE(awaitViewReads(*shown));
}

TEST_F(EpicWindowEngineTest, ADoubleClickOnStartBuildStartsItOnceAndSaysNothingOfTheSecond)
{
    openEngine();
    addCheckout();
    checkout.planHash = "plan";
    checkout.signedOffAt = clock.now();
    checkout = runTask(store().update(checkout));
    auto shown = window(EpicSection{EngineSectionKind::plan, std::nullopt});
    QPushButton *start = shown->nextStepButton();
    ASSERT_TRUE(start);
    EXPECT_EQ(start->text(), QStringLiteral("Start build"));
    start->click();
    start->click();
    EXPECT_EQ(shown->section(), (EpicSection{EngineSectionKind::coordinator, std::nullopt}));
    ASSERT_TRUE(waitUntil([&] { return !shown->taking(); }));
    EXPECT_EQ(shown->issue(), std::nullopt) << "no second start that finds the build started";
    EXPECT_TRUE(runTask(store().fetch<Epic>(checkout.id))->buildStartedAt.has_value());
}

TEST_F(EpicWindowEngineTest, TheRetroStartsAndStartsAgainThroughTheEngineAndAFailureSaysWhy)
{
    openEngine();
    addCheckout();
    readyAndReleased();
    ASSERT_TRUE(entry().readyAt && entry().releasedAt);
    EpicRetroPane pane(*session, record(), entry(), &host.services);
    ASSERT_TRUE(pane.startControl());
    pane.startControl()->click();
    ASSERT_TRUE(waitUntil([&] { return !pane.starting(); }));
    EXPECT_EQ(session->issue(), std::nullopt);
    const std::shared_ptr<ConversationRuntime> first = awaitRole(ConversationRole::retro, checkout.id);
    ASSERT_TRUE(first);
    EXPECT_EQ(awaitTurns(first->id(), 1).size(), 1u) << "the retro got its opening";
    pane.setEpic(entry());
    ASSERT_TRUE(pane.embedded());
    EXPECT_EQ(pane.embedded()->runtime(), first);

    // Once its turn is over, "Start again" closes it and opens another.
    ASSERT_TRUE(waitUntil([&] { return pane.startControl() && pane.startControl()->isEnabled(); }));
    pane.startControl()->click();
    ASSERT_TRUE(waitUntil([&] { return !pane.starting(); }));
    EXPECT_EQ(session->issue(), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return closed(first->id()); }));
    const std::shared_ptr<ConversationRuntime> second = awaitRole(ConversationRole::retro, checkout.id);
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    pane.setEpic(entry());
    ASSERT_TRUE(pane.embedded());
    EXPECT_EQ(pane.embedded()->runtime(), second);

    // The epic leaves the record after the pane drew it.
    const EpicEntry drawn = entry();
    runTask(store().perform([id = checkout.id](StoreSession &s) { s.remove<Epic>(id); }));
    pane.setEpic(drawn);
    ASSERT_TRUE(waitUntil([&] { return pane.startControl() && pane.startControl()->isEnabled(); }));
    pane.startControl()->click();
    ASSERT_TRUE(waitUntil([&] { return !pane.starting(); }));
    ASSERT_TRUE(session->issue().has_value());
    EXPECT_TRUE(session->issue()->starts_with("The retro could not start: ")) << *session->issue();
    EXPECT_GT(session->issue()->size(), std::string("The retro could not start: ").size() + 10) << *session->issue();
    EXPECT_TRUE(awaitViewReads(pane));
}

// The project closes, or its engine is replaced, while Start again waits:
// the start ends in an engine that is still there, saying the closed
// record's sentence or nothing, and reads no freed memory.
TEST_F(EpicWindowEngineTest, AStartAgainWhoseRecordClosesWhileItWaitsEndsWithTheClosedSentence)
{
    openEngine();
    addCheckout();
    readyAndReleased();
    EpicRetroPane pane(*session, record(), entry(), &host.services);
    for (const bool replaced : {true, false}) {
        SCOPED_TRACE(replaced ? "the engine replaced" : "the record closed");
        session->setIssue(std::nullopt);
        ASSERT_TRUE(waitUntil([&] { return pane.startControl() && pane.startControl()->isEnabled(); }));
        pane.startControl()->click();
        ASSERT_TRUE(pane.starting());
        const std::shared_ptr<ProjectStore> kept = session->record();
        session->setRecord(replaced ? kept : nullptr);
        ASSERT_TRUE(waitUntil([&] { return !pane.starting(); }));
        const std::string issue = session->issue().value_or("");
        EXPECT_TRUE(issue.empty()
                    || issue == "The retro could not start: Quorl closed this project's record before the call was "
                                "answered.")
            << issue;
        session->setRecord(kept);
    }
    EXPECT_TRUE(awaitViewReads(pane));
}

TEST_F(EpicWindowEngineTest, APopOutControlOpensTheWorkWindowOfItsConversationsSubjectOnce)
{
    const Conversation coordinator =
        member(ConversationRole::coordinator, ConversationAbout{ConversationAboutKind::epic, fixedID("e1")});
    const Conversation developer =
        member(ConversationRole::developer, ConversationAbout{ConversationAboutKind::story, fixedID("51")});
    openEngine();
    addCheckout();
    row(coordinator);
    row(developer);
    checkout.coordinatorConversationID = coordinator.id;
    checkout.planHash = "plan";
    checkout.signedOffAt = clock.now();
    checkout.buildStartedAt = clock.now();
    checkout.pickedUpAt = clock.now();
    runTask(store().update(checkout));
    basket.developerConversationID = developer.id;
    runTask(store().update(basket));

    SceneRegistry scenes;
    host.services.scenes = &scenes;
    declareWorkPopoutScene(scenes, *root, {&host.services, &defaults});
    const QString scene = QString::fromLatin1(WorkPopoutWindow::scene);
    struct Case {
        const char *name;
        QUuid conversation;
        WorkPopoutWindow::Body body;
    };
    const Case cases[] = {
        {"a coordinator: its epic, at the coordinator", coordinator.id, WorkPopoutWindow::Body::epic},
        {"a developer: its story", developer.id, WorkPopoutWindow::Body::story},
    };
    std::size_t windows = 0;
    for (const Case &c : cases) {
        const std::shared_ptr<ConversationRuntime> runtime = session->runtime(c.conversation);
        ASSERT_TRUE(runtime) << c.name;
        ConversationView view(*session, runtime, host.services, ConversationViewOptions{});
        view.show();
        auto *popOut = view.findChild<QAbstractButton *>(QStringLiteral("popOut"));
        ASSERT_TRUE(popOut) << c.name;
        popOut->click();
        ASSERT_EQ(scenes.windows(scene).size(), ++windows) << c.name;
        QWidget *opened = scenes.windows(scene).back();
        WorkPopoutWindow *work = qobject_cast<WorkPopoutWindow *>(opened);
        if (!work)
            work = opened->findChild<WorkPopoutWindow *>();
        ASSERT_TRUE(work) << c.name;
        ASSERT_TRUE(waitUntil([&] { return work->body() == c.body; })) << c.name;
        if (c.body == WorkPopoutWindow::Body::epic) {
            EXPECT_EQ(work->epicWindow()->section(), (EpicSection{EngineSectionKind::coordinator, std::nullopt}));
            auto *embedded = qobject_cast<EmbeddedConversation *>(work->epicWindow()->detail());
            ASSERT_TRUE(embedded) << "the coordinator's own conversation, in its epic's window";
            EXPECT_EQ(embedded->runtime(), runtime);
        } else {
            EXPECT_TRUE(work->storyPopout()) << c.name;
        }
        popOut->click();
        EXPECT_EQ(scenes.windows(scene).size(), windows) << c.name << ": the second click finds the open window";
        EXPECT_TRUE(awaitViewReads(view) && awaitViewReads(*opened)) << c.name;
    }
    for (QWidget *each : scenes.windows(scene))
        delete each;
}

TEST_F(EpicWindowEngineTest, AReleasePointerOpensItsReleasesWindow)
{
    openEngine();
    addCheckout();
    // Ready: its gate is green, and it is not released yet.
    runTask(store().insert(StageCompletion(Stage::epic(EpicStage::gate), checkout.id, clock.now(), Party::quorl())));
    const Release release = runTask(store().perform(
        [id = checkout.id](StoreSession &s) { return createRelease(s, ReleaseKind::maintenance, {id}); }));
    SceneRegistry scenes;
    host.services.scenes = &scenes;
    declareWorkPopoutScene(scenes, *root, {&host.services, &defaults});
    EpicReleasePointerView pointer(*session, EpicReleasePointer::inRelease(release.id, "1.2.0"), &scenes);
    ASSERT_TRUE(pointer.clickable()) << "the work window is declared";
    pointer.activate();
    const QString scene = QString::fromLatin1(WorkPopoutWindow::scene);
    ASSERT_EQ(scenes.windows(scene).size(), 1u);
    WorkPopoutWindow *work = scenes.windows(scene).front()->findChild<WorkPopoutWindow *>();
    if (!work)
        work = qobject_cast<WorkPopoutWindow *>(scenes.windows(scene).front());
    ASSERT_TRUE(work);
    EXPECT_EQ(work->body(), WorkPopoutWindow::Body::release);
    ASSERT_TRUE(work->releaseWindow());
    ASSERT_TRUE(waitUntil([&] { return work->releaseWindow()->body() != ReleasePopoutWindow::Body::loading; }));
    EXPECT_NE(work->releaseWindow()->body(), ReleasePopoutWindow::Body::notOpen);
    EXPECT_TRUE(awaitViewReads(*scenes.windows(scene).front()));
    for (QWidget *each : scenes.windows(scene))
        delete each;
}

} // namespace
} // namespace quorl::testing
