#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "app/project_window_target.h"
#include "conversation_tools_fixture.h"
#include "conversations/views/embedded_conversation.h"
#include "core/files/file_access.h"
#include "lifecycle/engine/actions/housekeeping_decision.h"
#include "lifecycle/engine/snapshot/lifecycle_overview_model.h"
#include "lifecycle/engine/snapshot/work_board_model.h"
#include "lifecycle/models/work_route.h"
#include "lifecycle/pages/home/housekeeping_list.h"
#include "lifecycle/pages/home/lifecycle_home.h"
#include "lifecycle/pages/retro_tick.h"
#include "lifecycle/pages/retros_table.h"
#include "lifecycle/views/lifecycle_table.h"
#include "lifecycle/views/project_manager_command.h"
#include "lifecycle/windows/project_manager/project_manager_window.h"
#include "platform/views/project_manager_action.h"
#include "platform/views/scene_registry.h"
#include "platform/views/window_fitting.h"
#include "platform/views/window_value.h"
#include "record/project_store.h"
#include "record/queries/stage_completion.h"
#include "record/types/epic.h"
#include "record/types/event.h"
#include "record/setup/finding.h"
#include "record/types/input.h"
#include "record_builders.h"
#include "support/views/opened_size.h"
#include "support/run_task.h"
#include "support/user_input.h"
#include "support/views/conversation_view_fixture.h"
#include "support/views/kept_focus.h"
#include "support/wait_until.h"
#include "widgets/cards/status_pill.h"
#include "widgets/layout/heads.h"
#include "widgets/tables/table_cells.h"
#include "widgets/text/themed_label.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

using namespace std::chrono_literals;

void pmSettle()
{
    for (int turn = 0; turn < 10; ++turn)
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

RetroRow pmRow(std::string title, std::optional<RetroState> standing, bool ticked,
               std::optional<std::string> verdict = std::nullopt)
{
    RetroRow row;
    row.id = QUuid::createUuid();
    row.title = std::move(title);
    row.readyAt = Date(std::chrono::sys_days(std::chrono::year(2026) / 3 / 7) + 12h);
    row.standing = standing;
    row.verdict = std::move(verdict);
    if (ticked)
        row.closedAt = row.readyAt + 24h;
    return row;
}

QString pmBadge(QAbstractButton *entry)
{
    auto *badge = entry ? entry->findChild<QLabel *>(QStringLiteral("badge")) : nullptr;
    return badge ? badge->text() : QString();
}

// The project manager's window of a real session whose conversations reach
// the fake bridge, over a real record, with a work scene that records what
// it is asked to open.
class ProjectManagerWindowTest : public ConversationToolsTest {
protected:
    void SetUp() override
    {
        ConversationToolsTest::SetUp();
        open();
        WorkRoute::shared().setProjectManager(std::nullopt);
        Scene work;
        work.id = QStringLiteral("lifecycle-work");
        work.content = [this](const std::optional<WindowValue> &value) -> QWidget * {
            opened.push_back(value->value.value<WorkPopoutTarget>());
            return nullptr;
        };
        scenes.declare(std::move(work));
    }
    template<typename T>
    T insert(T record)
    {
        return runTask(store().insert(std::move(record)));
    }

    void TearDown() override
    {
        WorkRoute::shared().setProjectManager(std::nullopt);
        for (QWidget *window : scenes.windows(QStringLiteral("project-manager")))
            delete window;
        for (int round = 0; round < 3; ++round) {
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
        }
        ConversationToolsTest::TearDown();
    }

    std::unique_ptr<ProjectManagerWindow> window(AppModel &model, bool shown = true)
    {
        auto made = std::make_unique<ProjectManagerWindow>(model, ProjectManagerWindow::Services{&host.services, &scenes});
        made->resize(1180, 760);
        if (shown) {
            made->show();
            if (model.record()) {
                EXPECT_TRUE(waitUntil([&] { return made->board().snapshot() != nullptr; }));
            }
            pmSettle();
        }
        return made;
    }

    // An epic that became ready, its report card written when given.
    Epic readyEpic(const std::string &title, std::optional<std::string> card)
    {
        Epic epic = insert(epicRecord(title));
        epic.reportCard = std::move(card);
        epic = runTask(store().update(epic));
        runTask(store().insert(StageCompletion(Stage::epic(EpicStage::gate), epic.id,
                                               session->services().clock.now(), Party::quorl())));
        // Released, an epic without a card has a standing: its retro is due.
        runTask(store().insert(
            Event(session->services().clock.now(), EventKind::released, EventSubjectKind::epic, epic.id)));
        return epic;
    }

    // Windows open fitted to the test screen, as the program's do.
    WindowFitting fitting;
    SceneRegistry scenes;
    ConversationViewFixture host{clock, hub, LifecycleReading::system()};
    std::vector<WorkPopoutTarget> opened;
};

TEST(RetrosBadge, CountsOnlyWrittenCardsNotTickedOff)
{
    EXPECT_EQ(ProjectManagerWindow::retrosToGoThrough({}), 0);
    EXPECT_EQ(ProjectManagerWindow::retrosToGoThrough({pmRow("A", std::nullopt, false), pmRow("B", std::nullopt, true),
                                                       pmRow("C", RetroState::writing, false),
                                                       pmRow("D", RetroState::notStarted, false),
                                                       pmRow("E", std::nullopt, false)}),
              2);
}

TEST_F(ProjectManagerWindowTest, TheRetrosTableShowsEachStandingAndActsOnWrittenCards)
{
    EXPECT_EQ(RetroActions::actRequest("Jo's \u2018fancy\u2019 \"cart\""),
              QStringLiteral("Act on the report card of the epic \u2018Jo's \u2018fancy\u2019 \"cart\"\u2019 "
                             "(read_record on the epic shows it): make the changes to the project's setup it "
                             "addresses to you, and say in a few lines what you changed, and what you left and why."));
    {
        RetrosTable empty(*session, session->record(), {}, {});
        EXPECT_FALSE(empty.table());
        auto *line = empty.findChild<QLabel *>(QStringLiteral("noRetros"));
        ASSERT_TRUE(line);
        EXPECT_EQ(line->text(), QStringLiteral("No epic is ready yet"));
    }
    const std::vector<RetroRow> rows{
        pmRow("Not yet", RetroState::notStarted, false),   pmRow("Busy", RetroState::writing, false),
        pmRow("Limited", RetroState::heldByLimit, false),  pmRow("Halted", RetroState::stopped, false),
        pmRow("Written", std::nullopt, false, "Went well"), pmRow("Done", std::nullopt, true, "Fine"),
    };
    std::vector<RetroRow> clicked;
    RetrosTable table(*session, session->record(), rows, [&clicked](const RetroRow &row) { clicked.push_back(row); });
    table.resize(900, 600);
    table.show();
    pmSettle();
    ASSERT_TRUE(table.table());
    struct Case {
        QString pill;
        std::optional<StatusTone> tone;
        bool acts;
        std::optional<bool> tick;
        bool muted;
    };
    const Case cases[] = {
        {QStringLiteral("Not started"), StatusTone::you, false, std::nullopt, false},
        {QStringLiteral("Writing"), StatusTone::working, false, std::nullopt, false},
        {QStringLiteral("Held by a limit"), StatusTone::you, false, std::nullopt, false},
        {QStringLiteral("Stopped"), StatusTone::you, false, std::nullopt, false},
        {QString(), std::nullopt, true, false, false},
        {QString(), std::nullopt, false, true, true},
    };
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const Case &expected = cases[index];
        QWidget *row = table.table()->row(int(index));
        ASSERT_TRUE(row);
        auto *pill = row->findChild<StatusPill *>();
        EXPECT_EQ(pill ? pill->shownText() : QString(), expected.pill) << rows[index].title;
        if (expected.tone && pill) {
            EXPECT_EQ(pill->tone(), *expected.tone);
        }
        auto *act = row->findChild<ProjectManagerCommand *>();
        EXPECT_EQ(act != nullptr, expected.acts) << rows[index].title;
        if (act) {
            EXPECT_EQ(act->request(), RetroActions::actRequest(rows[index].title));
        }
        auto *tick = row->findChild<RetroTick *>();
        EXPECT_EQ(tick ? std::optional<bool>(tick->closed()) : std::nullopt, expected.tick) << rows[index].title;
        auto *title = row->findChild<TableTitle *>();
        ASSERT_TRUE(title);
        EXPECT_EQ(title->titleFont().weight(), expected.muted ? QFont::Normal : QFont::Medium);
        EXPECT_EQ(title->note().has_value(), rows[index].verdict.has_value())
            << rows[index].title;
    }
    QWidget *second = table.table()->row(1);
    testing::mouseClick(second, Qt::LeftButton, {}, QPoint(4, second->height() / 2));
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0].title, "Busy");
}

TEST_F(ProjectManagerWindowTest, ARouteIsFollowedOnlyForThisProjectsStandardisedPathAndThenCleared)
{
    const std::string path = standardProjectPath(*session->project());
    WorkRoute &route = WorkRoute::shared();
    // Set before the window shows, it is followed when it does.
    route.setProjectManager(ProjectManagerRoute{path, ProjectManagerSection::retros});
    auto shown = window(*session);
    EXPECT_EQ(shown->section(), ProjectManagerSection::retros);
    EXPECT_FALSE(route.projectManager());

    struct Case {
        std::string project;
        bool followed;
    };
    const Case cases[] = {
        {path, true},
        {path + "/", false},
        {(session->project()->parent_path() / "other").string(), false},
    };
    for (const Case &test : cases) {
        shown->setSection(ProjectManagerSection::conversation);
        route.setProjectManager(ProjectManagerRoute{test.project, ProjectManagerSection::housekeeping});
        EXPECT_EQ(shown->section(),
                  test.followed ? ProjectManagerSection::housekeeping : ProjectManagerSection::conversation)
            << test.project;
        EXPECT_EQ(route.projectManager().has_value(), !test.followed) << test.project;
        route.setProjectManager(std::nullopt);
    }
}

TEST_F(ProjectManagerWindowTest, ItsHeadTakesTheProjectsNewColourWithItsTrail)
{
    auto shown = window(*session);
    auto *head = shown->findChild<LifecycleParts::HeadFrame *>(QStringLiteral("popoutHead"));
    ASSERT_NE(head, nullptr);
    writeFileAtomically(*session->project() / ".quorl" / "project.json", "{\"quorl\": {\"colour\": \"#0d9488\"}}\n");
    session->refreshProjectIdentity();
    runTask(session->recentProjectsSettled());
    pmSettle();
    const ProjectPalette palette = session->projectPalette();
    ASSERT_EQ(palette.background, ProjectPalette(std::string("#0d9488")).background) << "the colour was not read";
    EXPECT_EQ(head->background(), palette.background);
    EXPECT_EQ(head->palette().color(QPalette::WindowText), palette.foreground);
}

TEST_F(ProjectManagerWindowTest, OpenStartsTheConversationAndAnAskFromAnyPaneShowsIt)
{
    auto shown = window(*session);
    ASSERT_FALSE(session->projectManagerConversation());
    EXPECT_TRUE(shown->pane()->objectName() == QStringLiteral("conversationNotStarted"));
    EXPECT_TRUE(pmBadge(shown->entry(ProjectManagerSection::conversation)).isEmpty());
    auto *open = shown->pane()->findChild<QAbstractButton *>(QStringLiteral("openProjectManager"));
    ASSERT_TRUE(open);
    EXPECT_EQ(open->toolTip(), QStringLiteral("Open the project manager's conversation"));
    open->click();
    pmSettle();
    const auto manager = session->projectManagerConversation();
    ASSERT_TRUE(manager);
    ASSERT_TRUE(shown->conversation());
    EXPECT_EQ(shown->conversation()->runtime(), manager);
    EXPECT_EQ(shown->section(), ProjectManagerSection::conversation);

    // Any command inside the window that gets the conversation back shows it.
    shown->setSection(ProjectManagerSection::retros);
    pmSettle();
    askProjectManager(shown->pane()).run("Review the queue.");
    pmSettle();
    EXPECT_EQ(shown->section(), ProjectManagerSection::conversation);
    EXPECT_EQ(shown->conversation()->runtime(), manager) << "the same conversation";

}

TEST_F(ProjectManagerWindowTest, ReviewRunsTheHousekeepingThenAsksAndShowsTheConversation)
{
    auto shown = window(*session);
    shown->setSection(ProjectManagerSection::housekeeping);
    pmSettle();
    EXPECT_EQ(shown->entry(ProjectManagerSection::housekeeping)->width(),
              shown->entry(ProjectManagerSection::retros)->width());
    auto *review = shown->pane()->findChild<QAbstractButton *>(QStringLiteral("reviewHousekeeping"));
    ASSERT_TRUE(review);
    EXPECT_EQ(review->toolTip(), QString::fromLatin1(ProjectManagerWindow::reviewHelp));
    review->click();
    ASSERT_TRUE(waitUntil([&] { return shown->section() == ProjectManagerSection::conversation; }));
    const auto manager = session->projectManagerConversation();
    ASSERT_TRUE(manager);
    ASSERT_TRUE(waitUntil([&] { return !turns(manager->id()).empty(); }));
    EXPECT_TRUE(turns(manager->id()).front().ends_with(HousekeepingDecision::reviewRequest));
    pmSettle();
    EXPECT_EQ(shown->conversation()->runtime(), manager);

    // At every width the sidebar keeps its 220.
    for (int width : {900, 1180, 1600}) {
        shown->resize(width, 760);
        pmSettle();
        EXPECT_EQ(shown->findChild<QWidget *>(QStringLiteral("projectManagerSidebar"))->width(),
                  int(ProjectManagerWindow::sidebarWidth));
    }
}

TEST_F(ProjectManagerWindowTest, TheConversationsDotShowsOnlyWhileItWorksAndItNeverHasABadge)
{
    Conversation record = Conversation::create(Provider::claude, project.string(), clock.now());
    record.role = ConversationRole::projectManager;
    auto manager = std::make_shared<ConversationRuntime>(record, clock);
    RuntimeList all = root->conversations();
    all.push_back(manager);
    root->shared().setConversations(std::move(all));
    auto shown = window(*session);
    ASSERT_EQ(session->projectManagerConversation(), manager);
    const auto dot = [&] {
        QAbstractButton *entry = shown->entry(ProjectManagerSection::conversation);
        if (!entry)
            return false;
        for (QWidget *child : entry->findChildren<QWidget *>())
            if (child->toolTip() == QStringLiteral("working"))
                return true;
        return false;
    };
    EXPECT_FALSE(dot());
    manager->setTurnID("turn");
    pmSettle();
    EXPECT_TRUE(manager->busy());
    EXPECT_TRUE(dot());
    EXPECT_TRUE(pmBadge(shown->entry(ProjectManagerSection::conversation)).isEmpty());
    manager->setTurnID(std::nullopt);
    pmSettle();
    EXPECT_FALSE(dot());
}

TEST_F(ProjectManagerWindowTest, AnAskThatGetsNoConversationKeepsTheSection)
{
    // The root model has no project folder: asking opens nothing.
    auto shown = window(*root);
    shown->setSection(ProjectManagerSection::housekeeping);
    askProjectManager(shown->pane()).run("Review the queue.");
    pmSettle();
    EXPECT_EQ(shown->section(), ProjectManagerSection::housekeeping);
    EXPECT_FALSE(root->projectManagerConversation());
    // Without a record the housekeeping badge is absent and retros show only their header.
    EXPECT_TRUE(pmBadge(shown->entry(ProjectManagerSection::housekeeping)).isEmpty());
    shown->setSection(ProjectManagerSection::retros);
    pmSettle();
    EXPECT_FALSE(shown->pane()->findChild<RetrosTable *>());
    RetroRow row = pmRow("Anything", std::nullopt, false);
    shown->open(row);
    EXPECT_TRUE(opened.empty()) << "without a project folder a retro opens nothing";
}

TEST_F(ProjectManagerWindowTest, TheRetrosBadgeCountsCardsToGoThroughAndATickTakesOneAway)
{
    const Epic written = readyEpic("Gift cards", "# Went well\nMostly.");
    readyEpic("Wish lists", std::nullopt);
    auto shown = window(*session);
    ASSERT_TRUE(waitUntil([&] { return shown->retroRows().size() == 2; }));
    pmSettle();
    EXPECT_EQ(pmBadge(shown->entry(ProjectManagerSection::retros)), QStringLiteral("1"));
    shown->setSection(ProjectManagerSection::retros);
    pmSettle();
    auto *table = shown->pane()->findChild<RetrosTable *>();
    ASSERT_TRUE(table && table->table());
    QWidget *first = table->table()->row(0);
    ASSERT_TRUE(first);
    auto *tick = first->findChild<RetroTick *>();
    ASSERT_TRUE(tick);
    EXPECT_FALSE(tick->closed());
    tick->click();
    ASSERT_TRUE(waitUntil([&] {
        const auto rows = shown->retroRows();
        return !rows.empty() && rows.back().id == written.id && rows.back().closedAt;
    }));
    pmSettle();
    EXPECT_TRUE(pmBadge(shown->entry(ProjectManagerSection::retros)).isEmpty()) << "absent at 0, not 0";

    // A retro opens the epic's own window at its Retro pane.
    shown->open(shown->retroRows().back());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].epic, written.id);
    EXPECT_EQ(opened[0].section, (EpicSection{EpicSection::Kind::retro, std::nullopt}));
    EXPECT_EQ(opened[0].project, session->project()->string());
}

// The overview and the board are read again every 5 s, equal or not, and
// with every change the record announces, and the pane and the sidebar are
// drawn anew from a read that brought news: the control at the keyboard's
// place takes it, so the next keys go on from where the person was. A read
// that brought nothing new leaves the control itself with the keyboard.
TEST_F(ProjectManagerWindowTest, ThePaneAndTheSidebarKeepTheKeyboardAtItsPlaceThroughTheReads)
{
    readyEpic("Gift cards", "# Went well\nMostly.");
    auto shown = window(*session);
    QApplication::setActiveWindow(shown.get());
    ASSERT_TRUE(waitForWindowActive(shown.get()));
    const auto later = [this] { clock.advance(5s); };
    const auto cardWritten = [this] { readyEpic("Wish lists", "# Went well\nAll of it."); };
    const auto finding = [this] {
        insert(inputRecord(InputKind::housekeeping, insert(findingRecord("An old branch")).id));
    };
    struct Case {
        const char *name;
        ProjectManagerSection section;
        bool sidebar;
        bool news;
        // The retros' table makes its rows once laid out: until then its
        // column stands in their place.
        bool sameControl;
        std::function<void()> read;
    };
    const Case cases[] = {
        {"the housekeeping, an equal read", ProjectManagerSection::housekeeping, false, false, true, later},
        {"the housekeeping, a finding", ProjectManagerSection::housekeeping, false, true, true, finding},
        {"the retros, an equal read", ProjectManagerSection::retros, false, false, true, later},
        {"the retros, a card written", ProjectManagerSection::retros, false, true, false, cardWritten},
        {"the sidebar, a card written", ProjectManagerSection::retros, true, true, true, cardWritten},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        shown->setSection(each.section);
        pmSettle();
        const QPointer<QWidget> control =
            each.sidebar ? static_cast<QWidget *>(shown->entry(each.section)) : firstShownControl(*shown->pane());
        ASSERT_NE(control, nullptr);
        const ControlLook look(*control);
        control->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), control.data());

        QSignalSpy board(&shown->board().loading(), &LifecycleLoading::published);
        QSignalSpy overview(&shown->lifecycle(), &LifecycleLoading::published);
        each.read();
        if (each.news) {
            // Gone once drawn from the read.
            ASSERT_TRUE(waitUntil([&] { return !control; }));
        } else {
            ASSERT_TRUE(waitUntil([&] { return !board.isEmpty() && !overview.isEmpty(); }));
            pmSettle();
            ASSERT_TRUE(control) << "drawn anew from a read that brought nothing new";
            EXPECT_EQ(QApplication::focusWidget(), control.data());
        }
        pmSettle();
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr) << "the keyboard is on nothing";
        if (each.sameControl)
            EXPECT_EQ(ControlLook(*focused), look);
        EXPECT_TRUE(focused->isVisible());
        if (each.sidebar)
            EXPECT_EQ(focused, shown->entry(each.section));
        else
            EXPECT_TRUE(shown->pane()->isAncestorOf(focused));
    }
}

// The retros and the housekeeping are read again every 5 s: a long list
// scrolled down stays where the person left it through a read that brought
// nothing new, and is drawn anew only for one that did.
TEST_F(ProjectManagerWindowTest, AScrolledPaneStaysWhereItWasThroughAReadThatBroughtNothingNew)
{
    for (int index = 0; index < 30; ++index) {
        readyEpic("Retro " + std::to_string(index), "# Went well\nMostly.");
        const Finding finding = insert(findingRecord("An old branch " + std::to_string(index)));
        insert(inputRecord(InputKind::housekeeping, finding.id));
    }
    auto shown = window(*session);
    const auto bar = [&shown]() -> QScrollBar * {
        auto *scroll = shown->pane() ? shown->pane()->findChild<QScrollArea *>(QStringLiteral("paneScroll")) : nullptr;
        return scroll ? scroll->verticalScrollBar() : nullptr;
    };
    for (const ProjectManagerSection section : {ProjectManagerSection::retros, ProjectManagerSection::housekeeping}) {
        SCOPED_TRACE(section == ProjectManagerSection::retros ? "the retros" : "the housekeeping");
        shown->setSection(section);
        pmSettle();
        ASSERT_TRUE(waitUntil([&] { return bar() && bar()->maximum() > 0; })) << "the list fits the pane";
        bar()->setValue(bar()->maximum());
        const int scrolled = bar()->value();
        const QPointer<QWidget> pane = shown->pane();

        QSignalSpy board(&shown->board().loading(), &LifecycleLoading::published);
        QSignalSpy overview(&shown->lifecycle(), &LifecycleLoading::published);
        clock.advance(5s);
        ASSERT_TRUE(waitUntil([&] { return !board.isEmpty() && !overview.isEmpty(); }));
        pmSettle();
        EXPECT_EQ(shown->pane(), pane.data()) << "drawn anew from a read that brought nothing new";
        ASSERT_NE(bar(), nullptr);
        EXPECT_EQ(bar()->value(), scrolled);
    }
    // News of the pane shown draws it anew.
    const QPointer<QWidget> pane = shown->pane();
    const Finding finding = insert(findingRecord("A stale worktree"));
    insert(inputRecord(InputKind::housekeeping, finding.id));
    EXPECT_TRUE(waitUntil([&] { return !pane; }));
}

TEST_F(ProjectManagerWindowTest, HomesAllOpensTheRealWindowAtHousekeeping)
{
    declareProjectManagerScene(scenes, *root, {&host.services, &scenes});
    LifecycleOverviewModel overview(session->services().clock);
    auto home = std::make_unique<LifecycleHome>(*session, overview, LifecycleHome::Hosts{&scenes});
    home->resize(1180, 820);
    home->show();
    pmSettle();
    ASSERT_TRUE(home->offersAll());
    home->openHousekeeping();
    pmSettle();
    const std::vector<QWidget *> windows = scenes.windows(QStringLiteral("project-manager"));
    ASSERT_EQ(windows.size(), 1u);
    auto *opened = windows.front()->findChild<ProjectManagerWindow *>();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->section(), ProjectManagerSection::housekeeping);
    EXPECT_FALSE(WorkRoute::shared().projectManager());
    EXPECT_GE(windows.front()->minimumWidth(),
              testing::openedSize(*windows.front(), ProjectManagerWindow::minimumWindowSize).width());
    EXPECT_TRUE(opened->pane()->findChild<HousekeepingList *>());
}

} // namespace
} // namespace quorl::testing
