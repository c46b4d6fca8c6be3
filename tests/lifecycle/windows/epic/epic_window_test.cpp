#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "conversations/views/embedded_conversation.h"
#include "lifecycle/engine/actions/record_only_actions.h"
#include "lifecycle/pages/epic_settings_pane.h"
#include "lifecycle/views/lifecycle_record_issue.h"
#include "lifecycle/views/work/work_pane_header.h"
#include "lifecycle/views/work/work_popout_head.h"
#include "lifecycle/windows/epic/epic_performance_pane.h"
#include "lifecycle/windows/epic/epic_plan_pane.h"
#include "lifecycle/windows/epic/epic_retro_pane.h"
#include "lifecycle/windows/epic/epic_section_list.h"
#include "lifecycle/windows/epic/epic_window.h"
#include "lifecycle/windows/epic/epic_window_head.h"
#include "lifecycle/windows/story/story_detail_pane.h"
#include "platform/views/project_manager_action.h"
#include "platform/views/scene_registry.h"
#include "record/project_store.h"
#include "record/types/phase.h"
#include "support/views/conversation_view_fixture.h"
#include "support/views/markup_shown.h"
#include "support/views/view_fixture.h"
#include "support/wait_until.h"
#include "widgets/buttons/more_menu.h"
#include "widgets/text/elided_label.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::waitUntil;
using WindowKind = EpicSection::Kind;

EpicSection epicWindowSection(WindowKind kind)
{
    return EpicSection{kind, std::nullopt};
}

// A real record with the epic "Checkout" and its story "Basket", the root
// model acting through the record's own page actions, and the conversation
// views' services.
class EpicWindowTest : public testing::ViewFixture {
protected:
    AppModel &model = root();
    testing::ConversationViewFixture host{app.clock, app.hub, reading()};
    Epic checkout = addEpic("Checkout");
    Item basket = inEpic(addStory("Basket"));
    std::vector<EpicSection> told;
    int closed = 0;
    int poppedOut = 0;

    void SetUp() override { model.pageActions = std::make_shared<RecordOnlyActions>(store); }

    Item inEpic(Item story)
    {
        story.epicID = checkout.id;
        return change(story);
    }
    std::shared_ptr<const WorkSnapshot> snapshot()
    {
        return std::make_shared<const WorkSnapshot>(testing::runTask(WorkSnapshot::load(store, now, std::nullopt)));
    }
    std::unique_ptr<EpicWindow> window(EpicSection section, bool windowed = true, AppModel *session = nullptr)
    {
        EpicWindow::Hooks hooks;
        hooks.popOut = [this] { ++poppedOut; };
        hooks.close = [this] { ++closed; };
        hooks.sectionChanged = [this](const EpicSection &picked) { told.push_back(picked); };
        hooks.conversations = &host.services;
        return std::make_unique<EpicWindow>(session ? *session : model, store, snapshot(), checkout.id, section, windowed,
                                            std::move(hooks));
    }
    // A loaded conversation the epic's coordinator speaks in.
    std::shared_ptr<ConversationRuntime> coordinator()
    {
        const RoleConversation role =
            addRoleConversation(ConversationRole::coordinator, ConversationAboutKind::epic, checkout.id, now);
        Conversation record = conversation(ConversationRole::coordinator, testing::subjectOf("epic", checkout.id), now,
                                           projectRoot.string());
        record.id = role.id;
        auto runtime = std::make_shared<ConversationRuntime>(record, app.clock);
        model.shared().setConversations({runtime});
        checkout.coordinatorConversationID = runtime->id();
        // Signed off, so a test may start or pick up its build.
        checkout.planHash = "plan";
        checkout.signedOffAt = minutesAgo(30);
        checkout = change(checkout);
        return runtime;
    }
    static EpicNavButton *entryButton(EpicWindow &shown, const char *label)
    {
        for (EpicNavButton *button : shown.sectionList()->buttons())
            if (button->entry().label == QString::fromLatin1(label))
                return button;
        return nullptr;
    }
    static QString headerNote(QWidget *pane)
    {
        auto *header = pane ? pane->findChild<WorkPaneHeader *>() : nullptr;
        return header && header->note() ? header->note()->text() : QString();
    }
    static QString headerLabel(QWidget *pane)
    {
        auto *header = pane ? pane->findChild<WorkPaneHeader *>() : nullptr;
        return header ? header->label()->text() : QString();
    }
};

TEST_F(EpicWindowTest, AnEpicGoneFromTheRecordLeavesOnlyItsNotice)
{
    auto shown = window(epicWindowSection(WindowKind::plan));
    ASSERT_TRUE(shown->head());
    ASSERT_TRUE(shown->sectionList());
    testing::runTask(store->perform([id = checkout.id](StoreSession &session) { session.remove<Epic>(id); }));
    shown->setSnapshot(snapshot());
    EXPECT_FALSE(shown->head());
    EXPECT_FALSE(shown->sectionList());
    EXPECT_FALSE(shown->proposalStories());
    EXPECT_FALSE(shown->detail());
    auto *issue = shown->findChild<LifecycleRecordIssue *>();
    ASSERT_TRUE(issue);
    EXPECT_TRUE(issue->isVisibleTo(shown.get()));
    EXPECT_TRUE(issue->findChild<QLabel *>()->text().contains(QStringLiteral("This epic is no longer in the record.")));
}

TEST_F(EpicWindowTest, EachShownSectionGetsItsPane)
{
    struct Case {
        const char *name;
        bool pickedUp;
        EpicSection picked;
        std::function<bool(QWidget *)> is;
    };
    const std::vector<Case> cases{
        {"plan", false, epicWindowSection(WindowKind::plan), [](QWidget *p) { return qobject_cast<EpicPlanPane *>(p); }},
        {"performance before pick-up shows the plan", false, epicWindowSection(WindowKind::performance),
         [](QWidget *p) { return qobject_cast<EpicPlanPane *>(p); }},
        {"settings", false, epicWindowSection(WindowKind::settings),
         [](QWidget *p) { return qobject_cast<EpicSettingsPane *>(p); }},
        {"the story", false, EpicSection::storySection(basket.id),
         [](QWidget *p) { return qobject_cast<StoryDetailPane *>(p); }},
        {"performance after pick-up", true, epicWindowSection(WindowKind::performance),
         [](QWidget *p) { return qobject_cast<EpicPerformancePane *>(p); }},
        {"retro after pick-up", true, epicWindowSection(WindowKind::retro),
         [](QWidget *p) { return qobject_cast<EpicRetroPane *>(p); }},
    };
    for (const Case &c : cases) {
        Epic epic = checkout;
        epic.pickedUpAt = c.pickedUp ? std::optional<Date>(minutesAgo(5)) : std::nullopt;
        change(epic);
        auto shown = window(c.picked);
        EXPECT_TRUE(c.is(shown->detail())) << c.name;
        EXPECT_EQ(shown->section(), c.picked) << c.name;
    }
}

TEST_F(EpicWindowTest, ARolePaneWithoutItsConversationSaysWhy)
{
    const auto runtime = coordinator();
    struct Case {
        const char *name;
        bool buildStarted;
        bool pickedUp;
        bool loaded;
        EpicSection picked;
        const char *label;
        const char *note;
    };
    const std::vector<Case> cases{
        {"coordinator before the build, loaded all the same", false, false, true, epicWindowSection(WindowKind::coordinator),
         "Coordinator \u00b7 Checkout", "not started"},
        {"coordinator queued, loaded all the same", true, false, true, epicWindowSection(WindowKind::coordinator),
         "Coordinator \u00b7 Checkout", "queued"},
        {"coordinator picked up, not loaded", true, true, false, epicWindowSection(WindowKind::coordinator),
         "Coordinator \u00b7 Checkout", "its conversation is not in this app"},
        {"planner after pick-up is the coordinator", true, true, false, epicWindowSection(WindowKind::planner),
         "Coordinator \u00b7 Checkout", "its conversation is not in this app"},
    };
    for (const Case &c : cases) {
        Epic epic = checkout;
        epic.buildStartedAt = c.buildStarted ? std::optional<Date>(minutesAgo(10)) : std::nullopt;
        epic.pickedUpAt = c.pickedUp ? std::optional<Date>(minutesAgo(5)) : std::nullopt;
        change(epic);
        model.shared().setConversations(c.loaded ? RuntimeList{runtime} : RuntimeList{});
        auto shown = window(c.picked);
        EXPECT_EQ(shown->detail()->objectName(), QStringLiteral("rolePlaceholder")) << c.name;
        EXPECT_EQ(headerLabel(shown->detail()), QString::fromUtf8(c.label)) << c.name;
        EXPECT_EQ(headerNote(shown->detail()), QString::fromUtf8(c.note)) << c.name;
        EXPECT_FALSE(shown->detail()->findChild<QLabel *>(QStringLiteral("notStarted"))) << c.name;
    }
}

TEST_F(EpicWindowTest, ThePlannerPaneSaysNotStartedOnlyWithoutAPlanner)
{
    auto before = window(epicWindowSection(WindowKind::planner));
    EXPECT_EQ(headerLabel(before->detail()), QStringLiteral("Planner \u00b7 Checkout"));
    EXPECT_EQ(headerNote(before->detail()), QStringLiteral("not started"));
    EXPECT_TRUE(before->detail()->findChild<QLabel *>(QStringLiteral("notStarted")));

    addRoleConversation(ConversationRole::planner, ConversationAboutKind::epic, checkout.id, now);
    auto after = window(epicWindowSection(WindowKind::planner));
    EXPECT_EQ(headerNote(after->detail()), QStringLiteral("its conversation is not in this app"));
    EXPECT_FALSE(after->detail()->findChild<QLabel *>(QStringLiteral("notStarted")));
}

TEST_F(EpicWindowTest, APickedUpCoordinatorEmbedsItsConversationAloneInAWindowAndAsPreviewInAPeek)
{
    const auto runtime = coordinator();
    checkout.buildStartedAt = minutesAgo(10);
    checkout.pickedUpAt = minutesAgo(5);
    checkout = change(checkout);
    for (const bool windowed : {true, false}) {
        auto shown = window(epicWindowSection(WindowKind::coordinator), windowed);
        auto *embedded = qobject_cast<EmbeddedConversation *>(shown->detail());
        ASSERT_TRUE(embedded) << windowed;
        EXPECT_EQ(embedded->runtime(), runtime);
        embedded->popOut();
        EXPECT_EQ(poppedOut, windowed ? 0 : 1) << windowed;
    }
    EXPECT_EQ(host.windows.size(), 1u);
}

TEST_F(EpicWindowTest, StartBuildMovesToTheCoordinatorFirstAndADoubleClickActsOnce)
{
    checkout.planHash = "plan";
    checkout.signedOffAt = minutesAgo(20);
    checkout = change(checkout);
    auto shown = window(epicWindowSection(WindowKind::plan));
    QPushButton *start = shown->nextStepButton();
    ASSERT_TRUE(start);
    EXPECT_EQ(start->text(), QStringLiteral("Start build"));
    start->click();
    start->click();
    EXPECT_EQ(shown->section(), epicWindowSection(WindowKind::coordinator));
    EXPECT_EQ(told, std::vector<EpicSection>{epicWindowSection(WindowKind::coordinator)});
    EXPECT_TRUE(shown->taking());
    ASSERT_TRUE(shown->nextStepButton());
    EXPECT_FALSE(shown->nextStepButton()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !shown->taking(); }));
    EXPECT_EQ(shown->issue(), std::nullopt);
    EXPECT_FALSE(shown->issueLine());
    EXPECT_TRUE(testing::runTask(store->fetch<Epic>(checkout.id))->buildStartedAt.has_value());
}

TEST_F(EpicWindowTest, AFailedStepShowsItsSentenceUnderTheBarAndALaterSuccessClearsIt)
{
    auto shown = window(epicWindowSection(WindowKind::settings));
    // Unplanned: the record-only actions start no planner.
    ASSERT_TRUE(shown->nextStepButton());
    EXPECT_EQ(shown->nextStepButton()->text(), QStringLiteral("Start planning"));
    shown->nextStepButton()->click();
    EXPECT_EQ(shown->section(), epicWindowSection(WindowKind::planner));
    ASSERT_TRUE(waitUntil([&] { return !shown->taking(); }));
    ASSERT_TRUE(shown->issue().has_value());
    ASSERT_TRUE(shown->issueLine());
    EXPECT_EQ(shown->issueLine()->text(), QString::fromStdString(*shown->issue()));
    EXPECT_TRUE(shown->nextStepButton()->isEnabled());

    checkout.planHash = "plan";
    checkout.signedOffAt = minutesAgo(20);
    checkout = change(checkout);
    shown->setSnapshot(snapshot());
    shown->nextStepButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !shown->taking(); }));
    EXPECT_EQ(shown->issue(), std::nullopt);
    EXPECT_FALSE(shown->issueLine());
}

TEST_F(EpicWindowTest, ANewSnapshotReachesThePaneShownWithoutBuildingItAgain)
{
    auto shown = window(epicWindowSection(WindowKind::plan));
    auto *plan = qobject_cast<EpicPlanPane *>(shown->detail());
    ASSERT_TRUE(plan);
    ASSERT_TRUE(waitUntil([&] { return !plan->loading(); }));
    checkout.title = "Checkout v2";
    checkout.planHash = "plan";
    checkout = change(checkout);
    shown->setSnapshot(snapshot());
    EXPECT_EQ(shown->detail(), plan);
    ASSERT_TRUE(waitUntil([&] { return !plan->loading(); }));
    ASSERT_TRUE(plan->document().has_value());
    EXPECT_EQ(plan->document()->title, "Checkout v2");
}

TEST_F(EpicWindowTest, TheSectionListSelectsThePickedSectionAndAPickMovesTheDetail)
{
    auto shown = window(epicWindowSection(WindowKind::performance));
    // Shown as the plan, but no entry is the picked section.
    for (EpicNavButton *button : shown->sectionList()->buttons())
        EXPECT_FALSE(button->selected()) << button->entry().label.toStdString();
    ASSERT_TRUE(entryButton(*shown, "Coordinator"));
    entryButton(*shown, "Coordinator")->click();
    EXPECT_EQ(shown->section(), epicWindowSection(WindowKind::coordinator));
    EXPECT_EQ(told, std::vector<EpicSection>{epicWindowSection(WindowKind::coordinator)});
    EXPECT_EQ(shown->detail()->objectName(), QStringLiteral("rolePlaceholder"));
    ASSERT_TRUE(shown->sectionList());
    EXPECT_TRUE(entryButton(*shown, "Coordinator")->selected());
    EXPECT_FALSE(entryButton(*shown, "Plan")->selected());
}

TEST_F(EpicWindowTest, TheHeadOffersItsOwnWindowOnlyInAPeekAndAsksTheProjectManagerAboutTheEpic)
{
    QWidget host;
    std::vector<std::optional<std::string>> asked;
    ProjectManagerAction action;
    action.run = [&asked](const std::optional<std::string> &request) { asked.push_back(request); };
    setProjectManagerAction(&host, action);
    for (const bool windowed : {false, true}) {
        auto shown = window(epicWindowSection(WindowKind::plan), windowed);
        shown->setParent(&host);
        auto *head = shown->sidebarHead();
        ASSERT_TRUE(head);
        QMenu menu;
        head->actions()->fill(menu);
        std::vector<QString> titles;
        for (QAction *item : menu.actions())
            titles.push_back(item->text());
        const std::vector<QString> expected =
            windowed ? std::vector<QString>{QStringLiteral("Ask the project manager about it")}
                     : std::vector<QString>{QStringLiteral("Open in its own window"),
                                            QStringLiteral("Ask the project manager about it")};
        EXPECT_EQ(titles, expected) << windowed;
        if (!windowed)
            menu.actions().front()->trigger();
        EXPECT_EQ(poppedOut, 1) << windowed;
        menu.actions().back()->trigger();
        shown->setParent(nullptr);
    }
    EXPECT_EQ(asked, (std::vector<std::optional<std::string>>(
                         2, std::string("Where does the epic Checkout stand, and is anything in its way?"))));
}

TEST_F(EpicWindowTest, TheProgressLineShowsOnceTheBuildHasStartedAndTheRuleOncePickedUp)
{
    auto proposal = window(epicWindowSection(WindowKind::plan));
    auto *head = proposal->sidebarHead();
    ASSERT_TRUE(head);
    EXPECT_FALSE(head->findChild<QLabel *>(QStringLiteral("progressLine")));
    EXPECT_FALSE(head->ruled());
    EXPECT_EQ(head->findChild<QWidget *>(QStringLiteral("storyCount"))->toolTip(), QStringLiteral("1 story"));

    checkout.planHash = "plan";
    checkout.signedOffAt = minutesAgo(30);
    checkout.buildStartedAt = minutesAgo(20);
    checkout = change(checkout);
    proposal->setSnapshot(snapshot());
    head = proposal->sidebarHead();
    ASSERT_TRUE(head);
    EXPECT_TRUE(head->findChild<QLabel *>(QStringLiteral("progressLine")));
    EXPECT_FALSE(head->ruled());

    checkout.pickedUpAt = minutesAgo(10);
    checkout = change(checkout);
    auto pickedUp = window(epicWindowSection(WindowKind::coordinator));
    EXPECT_TRUE(pickedUp->sidebarHead()->ruled());
}

TEST_F(EpicWindowTest, AStoryGoneFromTheRecordSaysSoInTheDetailAlone)
{
    auto shown = window(EpicSection::storySection(basket.id));
    ASSERT_TRUE(qobject_cast<StoryDetailPane *>(shown->detail()));
    testing::runTask(store->perform([id = basket.id](StoreSession &session) { session.remove<Item>(id); }));
    shown->setSnapshot(snapshot());
    auto *issue = qobject_cast<LifecycleRecordIssue *>(shown->detail());
    ASSERT_TRUE(issue);
    EXPECT_TRUE(issue->findChild<QLabel *>()->text().contains(QStringLiteral("This story is no longer in the record.")));
    EXPECT_TRUE(shown->head());
    EXPECT_TRUE(shown->sectionList());
}

TEST_F(EpicWindowTest, AStoryPoppedOutOfAPeekOpensItsWorkWindowAndClosesThePeek)
{
    SceneRegistry scenes;
    std::vector<WorkPopoutTarget> opened;
    Scene scene;
    scene.id = QString::fromLatin1(EpicWindow::workScene);
    scene.kind = SceneKind::windowGroup;
    scene.content = [&opened](const std::optional<WindowValue> &value) -> QWidget * {
        opened.push_back(value->value.value<WorkPopoutTarget>());
        return nullptr;
    };
    scenes.declare(std::move(scene));
    host.services.scenes = &scenes;
    AppModel *session = model.openSession(app.makeProject("shop"));
    ASSERT_TRUE(session && session->project());
    auto shown = window(EpicSection::storySection(basket.id), false, session);
    shown->popOutStory(basket.id);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].story, basket.id);
    EXPECT_EQ(opened[0].project, session->project()->string());
    EXPECT_FALSE(opened[0].epic.has_value());
    EXPECT_EQ(closed, 1);

    // An input opens in the decision window of the project.
    shown->openInput(basket.id);
    ASSERT_EQ(host.decisions.size(), 1u);
    EXPECT_EQ(host.decisions[0].input, basket.id);
}

TEST_F(EpicWindowTest, TheEpicsAndStoriesTextsShowAsWrittenWhereverTheWindowShowsThem)
{
    // What an agent may write: Qt would draw it bold and read the image's
    // file, on the main thread, wherever it takes the text for markup.
    const QString written = QStringLiteral("<b>Launch</b> <img src=\"/nowhere/agent.png\">");
    checkout.title = written.toStdString();
    checkout = change(checkout);
    const Phase phase = add(Phase(checkout.id, 1, written.toStdString(), written.toStdString()));
    basket.title = written.toStdString();
    basket.phaseID = phase.id;
    basket = change(basket);
    for (const EpicSection &picked : {epicWindowSection(WindowKind::plan), EpicSection::storySection(basket.id)}) {
        auto shown = window(picked);
        EXPECT_EQ(markupShownUnder(*shown, written).join(QStringLiteral("; ")).toStdString(), "");
        EXPECT_GE(toolTipsShowing(*shown, written), 1);
    }
}

} // namespace
} // namespace quorl
