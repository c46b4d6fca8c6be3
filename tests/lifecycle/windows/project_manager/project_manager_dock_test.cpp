#include "app/app_model_fixture.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "app/project_manager.h"
#include "app/project_window_target.h"
#include "app/workspace_catalog.h"
#include "conversations/conversation_git.h"
#include "conversations/views/conversation_view.h"
#include "lifecycle/windows/project_manager/project_manager_dock.h"
#include "lifecycle/windows/project_manager/project_manager_launcher.h"
#include "platform/views/project_manager_action.h"
#include "platform/views/scene_registry.h"
#include "shell/menus/quorl_commands.h"
#include "shell/project_window/workspace_status_bar.h"
#include "shell/project_window/workspace_view.h"
#include "support/user_input.h"
#include "support/views/conversation_view_fixture.h"
#include "support/wait_until.h"
#include "widgets/style/focus_place.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/view_animations.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QThreadPool>

#include <map>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

class ProjectManagerViewsTest : public ::testing::Test, protected testing::AppModelFixture {
protected:
    ProjectManagerViewsTest()
    {
        project = makeProject("shop");
        root = makeRoot(false);
        session = root->openSession(project);
    }

    ~ProjectManagerViewsTest() override
    {
        // Conversation views' reads of the record end before the model goes.
        for (QWidget *window : QApplication::topLevelWidgets())
            for (ConversationView *view : window->findChildren<ConversationView *>())
                testing::waitUntil([view] { return view->lifecycleLoadsEnded() == view->lifecycleLoads(); });
        // Reads the composer's menus started on worker threads come back
        // and end while what they report to is still here.
        for (int round = 0; round < 3; ++round) {
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
        }
    }

    // The session's project manager, listed among its conversations.
    std::shared_ptr<ConversationRuntime> projectManager(const std::string &title = "Project manager")
    {
        Conversation record = Conversation::create(Provider::claude, project.string(), clock.now());
        record.title = title;
        record.role = ConversationRole::projectManager;
        auto runtime = std::make_shared<ConversationRuntime>(record, clock);
        RuntimeList all = root->conversations();
        all.push_back(runtime);
        root->shared().setConversations(std::move(all));
        QCoreApplication::processEvents();
        return runtime;
    }

    // A host that records what its views ask the project manager.
    std::unique_ptr<QWidget> recordingHost()
    {
        auto host = std::make_unique<QWidget>();
        ProjectManagerAction action;
        action.run = [this](const std::optional<std::string> &request) { asked.push_back(request); };
        setProjectManagerAction(host.get(), std::move(action));
        return host;
    }

    // A dock over `area`, its panel opened.
    ProjectManagerDock *openDock(QWidget &area)
    {
        area.resize(1000, 800);
        auto *dock = new ProjectManagerDock(*session, session->projectManager(), host.services, &scenes, &area);
        area.show();
        session->projectManager().setOpen(true);
        turns();
        return dock;
    }

    static void turns()
    {
        for (int n = 0; n < 5; ++n)
            QCoreApplication::processEvents();
    }

    fs::path project;
    std::unique_ptr<AppModel> root;
    AppModel *session = nullptr;
    SceneRegistry scenes;
    testing::ConversationViewFixture host{clock, hub, {}};
    ConversationGit git{clock};
    std::vector<std::optional<std::string>> asked;
};

TEST_F(ProjectManagerViewsTest, ALauncherWithoutAPanelOnlyAsksAndNeverShowsTheOpenColour)
{
    auto window = recordingHost();
    auto *launcher = new ProjectManagerLauncher(nullptr, window.get());
    window->show();
    ASSERT_EQ(launcher->button(), nullptr);
    LauncherLabel *label = launcher->label();
    for (int press = 0; press < 2; ++press) {
        label->click();
        turns();
        EXPECT_FALSE(label->on());
        EXPECT_FALSE(label->isChecked());
        EXPECT_EQ(label->fill(), LifecycleStyle::pmSolid.in(label->palette()));
        EXPECT_EQ(label->toolTip().toStdString(), "Project manager");
    }
    EXPECT_EQ(asked, (std::vector<std::optional<std::string>>{std::nullopt, std::nullopt}));
}

TEST_F(ProjectManagerViewsTest, TheLauncherClosesAnOpenDockWithoutAskingAndAsksWhenClosed)
{
    auto window = recordingHost();
    ProjectManagerPanel &panel = session->projectManager();
    auto *launcher = new ProjectManagerLauncher(&panel, window.get());
    window->show();
    LauncherLabel *label = launcher->label();

    panel.setOpen(true);
    turns();
    EXPECT_TRUE(label->on());
    EXPECT_TRUE(label->isChecked());
    EXPECT_EQ(label->fill(), QColor(109, 40, 217));
    EXPECT_EQ(label->toolTip().toStdString(), "Close the project manager");
    // A screen reader reads a button held pressed while the dock is open,
    // not a check box that its press seems never to check.
    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(label);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->role(), QAccessible::Button);
    EXPECT_TRUE(read->state().pressed);
    label->click();
    turns();
    EXPECT_FALSE(panel.open());
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(label)->state().pressed);
    EXPECT_TRUE(asked.empty()) << "closing asks nothing";
    EXPECT_EQ(label->fill(), LifecycleStyle::pmSolid.in(label->palette()));

    label->click();
    turns();
    EXPECT_EQ(asked, (std::vector<std::optional<std::string>>{std::nullopt}));
    EXPECT_EQ(label->accessibleName().toStdString(), "Project manager");
}

TEST_F(ProjectManagerViewsTest, TheBusyDotBlinksAfterTheNameOnlyWhileBusy)
{
    auto window = recordingHost();
    auto *launcher = new ProjectManagerLauncher(nullptr, window.get());
    window->show();
    LauncherLabel *label = launcher->label();
    const int idle = label->sizeHint().width();
    EXPECT_EQ(label->blink(), nullptr);
    // Busy after it came on screen, as the status bar's launcher turns: the
    // dot appears and blinks at once.
    for (int round = 0; round < 2; ++round) {
        launcher->setBusy(true);
        ASSERT_NE(label->blink(), nullptr);
        EXPECT_TRUE(label->blink()->started()) << round;
        EXPECT_EQ(label->blink()->animation().state(), QAbstractAnimation::Running) << round;
        EXPECT_NEAR(label->sizeHint().width() - idle, 5.8 + 7.7, 1);
        auto *dot = label->findChild<QWidget *>(QStringLiteral("busyDot"));
        ASSERT_NE(dot, nullptr);
        EXPECT_TRUE(dot->isVisible());
        const int textEnd = int(14.4 + 11 + 5.8 + QFontMetricsF(label->font()).horizontalAdvance(label->text()));
        EXPECT_GT(dot->x(), textEnd) << "after the name";
        launcher->setBusy(false);
        EXPECT_EQ(label->blink(), nullptr);
        EXPECT_EQ(label->findChild<QWidget *>(QStringLiteral("busyDot")), nullptr);
        EXPECT_EQ(label->sizeHint().width(), idle);
    }
}

TEST_F(ProjectManagerViewsTest, TheCardTakesItsSizeFromTheAreaAndStandsAtItsLowerRight)
{
    struct Case {
        QSize area;
        QSizeF card;
    };
    const std::vector<Case> cases{{{400, 500}, {371.2, 360}}, {{1600, 1200}, {480, 652.8}}, {{800, 600}, {480, 432}}};
    projectManager();
    host.motion.set(true);
    QWidget area;
    ProjectManagerDock *dock = openDock(area);
    ASSERT_TRUE(dock->shown());
    for (const Case &c : cases) {
        const QSizeF card = ProjectManagerDock::cardSize(QSizeF(c.area));
        EXPECT_NEAR(card.width(), c.card.width(), 1e-9) << c.area.width();
        EXPECT_NEAR(card.height(), c.card.height(), 1e-9) << c.area.height();
        area.resize(c.area);
        turns();
        const QRect placed = dock->geometry();
        EXPECT_EQ(placed.size(), QSizeF(c.card).toSize()) << c.area.width();
        EXPECT_NEAR(c.area.width() - placed.right() - 1, 14.4, 1) << c.area.width();
        EXPECT_NEAR(c.area.height() - placed.bottom() - 1, 38.4, 1) << c.area.height();
    }
}

TEST_F(ProjectManagerViewsTest, TheCardShowsOnlyWhileOpenWithAConversationAndKeepsItsViewport)
{
    QWidget area;
    ProjectManagerDock *dock = openDock(area);
    ProjectManagerPanel &panel = session->projectManager();
    EXPECT_FALSE(dock->shown()) << "no project-manager conversation, no card";
    EXPECT_FALSE(dock->isVisible());

    const auto first = projectManager();
    turns();
    ASSERT_TRUE(dock->shown());
    dock->finishMotion();
    turns();
    ASSERT_NE(dock->conversationView(), nullptr);
    EXPECT_TRUE(dock->isVisible());
    EXPECT_EQ(dock->conversationView()->runtime(), first);
    EXPECT_EQ(dock->conversationView()->options().windowViewport, &dock->viewport());
    ASSERT_TRUE(dock->conversationView()->options().dock.has_value());
    EXPECT_EQ(dock->accessibleName().toStdString(), "Project manager");

    dock->conversationView()->options().dock->close();
    turns();
    EXPECT_FALSE(panel.open());
    dock->finishMotion();
    turns();
    EXPECT_FALSE(dock->isVisible());
    EXPECT_EQ(dock->conversationView(), nullptr);

    panel.setOpen(true);
    turns();
    dock->finishMotion();
    ASSERT_NE(dock->conversationView(), nullptr);
    EXPECT_EQ(dock->conversationView()->options().windowViewport, &dock->viewport())
        << "a reopened card is handed the same viewport";
}

TEST_F(ProjectManagerViewsTest, TheCardSlidesAndFadesFromTheBottomEdgeUnlessTheDesktopWantsNoMotion)
{
    projectManager();
    QWidget area;
    ProjectManagerDock *dock = openDock(area);
    ProjectManagerPanel &panel = session->projectManager();
    const QRect placed = dock->cardGeometry().toRect();
    const auto motion = [&] {
        std::map<QByteArray, QPropertyAnimation *> parts;
        for (QPropertyAnimation *part : dock->findChildren<QPropertyAnimation *>())
            if (part->state() == QAbstractAnimation::Running)
                parts[part->propertyName()] = part;
        return parts;
    };

    // In: from below the area's bottom edge to its place, from clear to
    // solid, easing out over 0.18 s.
    auto entering = motion();
    ASSERT_EQ(entering.size(), 2u);
    EXPECT_EQ(entering["pos"]->startValue().toPoint(), QPoint(placed.x(), area.height()));
    EXPECT_EQ(entering["pos"]->endValue().toPoint(), placed.topLeft());
    EXPECT_EQ(entering["opacity"]->startValue().toDouble(), 0.0);
    EXPECT_EQ(entering["opacity"]->endValue().toDouble(), 1.0);
    for (const auto &[name, part] : entering) {
        EXPECT_EQ(part->duration(), 180) << name.toStdString();
        EXPECT_EQ(part->easingCurve().type(), QEasingCurve::OutCubic) << name.toStdString();
    }
    EXPECT_NE(qobject_cast<QGraphicsOpacityEffect *>(dock->graphicsEffect()), nullptr);
    dock->finishMotion();
    turns();
    EXPECT_EQ(dock->geometry(), placed);
    EXPECT_EQ(dock->graphicsEffect(), nullptr) << "a settled card draws without the fade";
    EXPECT_TRUE(motion().empty());

    // Out: back down past the bottom edge while it fades, then hidden.
    panel.setOpen(false);
    turns();
    auto leaving = motion();
    ASSERT_EQ(leaving.size(), 2u);
    EXPECT_EQ(leaving["pos"]->endValue().toPoint(), QPoint(placed.x(), area.height()));
    EXPECT_EQ(leaving["opacity"]->endValue().toDouble(), 0.0);
    EXPECT_TRUE(dock->isVisible()) << "still on its way out";
    dock->finishMotion();
    turns();
    EXPECT_FALSE(dock->isVisible());

    // With the desktop's animations turned off the card comes and goes at
    // once.
    host.motion.set(true);
    panel.setOpen(true);
    turns();
    EXPECT_TRUE(motion().empty());
    EXPECT_EQ(dock->graphicsEffect(), nullptr);
    EXPECT_TRUE(dock->isVisible());
    EXPECT_EQ(dock->geometry(), placed);
    panel.setOpen(false);
    turns();
    EXPECT_TRUE(motion().empty());
    EXPECT_FALSE(dock->isVisible());
}

TEST_F(ProjectManagerViewsTest, PopOutOpensTheProjectManagersWindowWhereThereIsOneAndAlwaysCloses)
{
    std::vector<QString> opened;
    scenes.declare(Scene{QStringLiteral("project-manager"), QStringLiteral("Project manager"),
                         SceneKind::windowGroup, QSize(1180, 760), QSize(), SceneStyle::hiddenTitleBar,
                         [&opened](const std::optional<WindowValue> &value) {
                             opened.push_back(value ? value->identity : QString());
                             return new QWidget;
                         }});
    projectManager();
    host.motion.set(true);
    QWidget area;
    ProjectManagerDock *dock = openDock(area);
    ProjectManagerPanel &panel = session->projectManager();
    ASSERT_NE(dock->conversationView(), nullptr);
    dock->conversationView()->options().dock->popOut();
    turns();
    EXPECT_FALSE(panel.open());
    EXPECT_EQ(opened, std::vector<QString>{QString::fromStdString(standardProjectPath(project))});

    // Without a project the pop-out only closes.
    ASSERT_FALSE(root->project());
    root->projectManager().setOpen(true);
    openProjectManagerWindow(*root, &scenes);
    EXPECT_FALSE(root->projectManager().open());
    EXPECT_EQ(opened.size(), 1u);
    for (QWidget *window : scenes.windows(QStringLiteral("project-manager")))
        delete window;
}

TEST_F(ProjectManagerViewsTest, AnotherProjectInTheWindowClosesTheDock)
{
    projectManager();
    host.motion.set(true);
    QWidget area;
    ProjectManagerDock *dock = openDock(area);
    ProjectManagerPanel &panel = session->projectManager();
    ASSERT_TRUE(dock->shown()) << "the project first seen is no change";

    session->setProject(makeProject("bakery"));
    turns();
    EXPECT_FALSE(panel.open());
    EXPECT_FALSE(dock->shown());
}

TEST_F(ProjectManagerViewsTest, TheWorkspacesLauncherOpensTheDockOverTheWindowAndTheMenuActionsToggleIt)
{
    const auto manager = projectManager();
    host.motion.set(true);
    auto view = std::make_unique<WorkspaceView>(*session, host.services, scenes, git, QTimeZone("Europe/London"));
    view->resize(1180, 820);
    view->show();
    turns();
    ProjectManagerLauncher *launcher = view->statusBar()->projectManagerLauncher();
    ASSERT_NE(launcher, nullptr);
    EXPECT_FALSE(launcher->label()->busy());
    EXPECT_EQ(launcher->mapTo(view.get(), QPoint(launcher->width(), 0)).x(), view->width())
        << "the launcher reaches the bar's right edge";

    launcher->label()->click();
    turns();
    EXPECT_TRUE(session->projectManager().open());
    ProjectManagerDock *dock = view->projectManagerDock();
    ASSERT_TRUE(dock->shown());
    EXPECT_TRUE(client.dispatches.empty()) << "asking with no request sends nothing";
    EXPECT_LT(dock->geometry().bottom(), launcher->mapTo(view.get(), QPoint(0, 0)).y());

    manager->setTurnID("turn");
    turns();
    EXPECT_TRUE(launcher->label()->busy()) << "the status bar follows the project manager's work";

    toggleProjectManagerDock(*session);
    turns();
    EXPECT_FALSE(session->projectManager().open());
    EXPECT_FALSE(dock->shown());
    toggleProjectManagerDock(*session);
    turns();
    EXPECT_TRUE(session->projectManager().open());
    // Asking through the window's action with a request sends it.
    askProjectManager(view->page()).run("Review the queue.");
    ASSERT_EQ(client.dispatches.size(), 1u);
    EXPECT_EQ(client.dispatches.front().request.text, "Review the queue.");
    testing::waitUntil([&] { return !view->catalog().loading(); });
    view.reset();
    QThreadPool::globalInstance()->waitForDone();
    turns();
}

QPushButton *dockPageButton(WorkspaceView &view, const char *text)
{
    for (QPushButton *button : view.page()->findChildren<QPushButton *>())
        if (button->text() == QLatin1String(text))
            return button;
    return nullptr;
}

// Closing the card gives the keyboard back to the control that opened it:
// the status bar's launcher pressed from the keyboard, or the control the
// focus was on when the menu's action opened it; where that control went
// with its page while the card was open, to the control standing in its
// place; never to whatever follows the card in the window, the status bar.
TEST_F(ProjectManagerViewsTest, ClosingTheCardPutsTheFocusBackWhereItWasWhenItOpened)
{
    projectManager();
    host.motion.set(true);
    auto view = std::make_unique<WorkspaceView>(*session, host.services, scenes, git, QTimeZone("Europe/London"));
    // Every section's page a row of two buttons, drawn anew with the section.
    view->setSectionPages([](AppModel &, WorkspaceSection, const WorkspacePageInputs &, QWidget *parent) {
        auto *page = new QWidget(parent);
        auto *row = new QHBoxLayout(page);
        row->addWidget(new QPushButton(QStringLiteral("Open")));
        row->addWidget(new QPushButton(QStringLiteral("Add")));
        return page;
    });
    view->resize(1180, 820);
    view->show();
    QApplication::setActiveWindow(view.get());
    ASSERT_TRUE(testing::waitForWindowActive(view.get()));
    turns();
    QWidget *launcher = view->statusBar()->projectManagerLauncher()->label();
    ProjectManagerDock *dock = view->projectManagerDock();
    enum class Opener { launcher, menu, pageDrawnAnew };
    const struct {
        const char *name;
        Opener opener;
        // Closed by the card's own button, else by the menu's action, as
        // Ctrl+0 does.
        bool byTheCard;
    } cases[] = {
        {"the launcher, closed by the card", Opener::launcher, true},
        {"the menu, closed by the card", Opener::menu, true},
        {"the launcher, closed by the menu", Opener::launcher, false},
        {"the menu, closed by the menu", Opener::menu, false},
        {"the menu, the page drawn anew, closed by the card", Opener::pageDrawnAnew, true},
        {"the menu, the page drawn anew, closed by the menu", Opener::pageDrawnAnew, false},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        QWidget *opener = launcher;
        if (each.opener == Opener::launcher) {
            launcher->setFocus(Qt::TabFocusReason);
            testing::keyClick(launcher, Qt::Key_Space);
        } else {
            opener = dockPageButton(*view, "Add");
            ASSERT_TRUE(opener);
            opener->setFocus(Qt::TabFocusReason);
            toggleProjectManagerDock(*session);
        }
        turns();
        ASSERT_TRUE(dock->shown());
        // The person works in the card.
        ASSERT_TRUE(focusFirstControl(*dock));
        ASSERT_TRUE(dock->isAncestorOf(QApplication::focusWidget()));
        const QPointer<QWidget> page = view->page();
        if (each.opener == Opener::pageDrawnAnew) {
            // A section's shortcut pressed in the card draws another page.
            session->setSection(WorkspaceSection::stories);
            turns();
            ASSERT_FALSE(page) << "the opener went with its page";
            ASSERT_TRUE(dock->isAncestorOf(QApplication::focusWidget())) << "the card keeps the keyboard";
        }
        if (each.byTheCard)
            dock->conversationView()->options().dock->close();
        else
            toggleProjectManagerDock(*session);
        turns();
        EXPECT_FALSE(dock->shown());
        QWidget *focused = QApplication::focusWidget();
        const std::string on = focused ? focused->metaObject()->className() : "nothing";
        if (each.opener == Opener::pageDrawnAnew) {
            EXPECT_EQ(focused, dockPageButton(*view, "Add")) << "the focus is on " << on;
            session->setSection(WorkspaceSection::home);
            turns();
        } else {
            EXPECT_EQ(focused, opener) << "the focus is on " << on;
        }
    }
    testing::waitUntil([&] { return !view->catalog().loading(); });
    view.reset();
    QThreadPool::globalInstance()->waitForDone();
    turns();
}

TEST_F(ProjectManagerViewsTest, TheViewMenuTogglesTheDockAndOpensTheProjectManagersWindow)
{
    projectManager();
    std::vector<std::string> windows;
    CommandHooks hooks;
    hooks.openProjectManagerWindow = [&windows](AppModel &model) {
        windows.push_back(model.project() ? model.project()->string() : "none");
        model.projectManager().setOpen(false);
    };
    QuorlCommands commands(*root, hooks);
    const auto item = [&](const char *title) {
        for (const CommandMenu &menu : commands.menus())
            for (const CommandItem &each : menu.items)
                if (each.title == QString::fromLatin1(title))
                    return std::optional<CommandItem>(each);
        return std::optional<CommandItem>();
    };

    // Without a project in front both are there, and disabled.
    ASSERT_TRUE(item("Project Manager"));
    EXPECT_FALSE(item("Project Manager")->enabled);
    ASSERT_TRUE(item("Project Manager Window"));
    EXPECT_FALSE(item("Project Manager Window")->enabled);

    CommandFocus focus;
    focus.projectSession = session;
    commands.setFocus(focus);
    const std::optional<CommandItem> dock = item("Project Manager");
    ASSERT_TRUE(dock);
    EXPECT_TRUE(dock->enabled);
    EXPECT_EQ(dock->shortcut, QKeySequence(QStringLiteral("Ctrl+0")));
    EXPECT_EQ(dock->toolTip.toStdString(), "Show or hide the docked project manager");
    dock->action();
    EXPECT_TRUE(session->projectManager().open());
    dock->action();
    EXPECT_FALSE(session->projectManager().open());
    EXPECT_TRUE(client.dispatches.empty());

    const std::optional<CommandItem> window = item("Project Manager Window");
    ASSERT_TRUE(window);
    EXPECT_EQ(window->shortcut, QKeySequence(QStringLiteral("Ctrl+Shift+0")));
    session->projectManager().setOpen(true);
    window->action();
    EXPECT_EQ(windows, std::vector<std::string>{project.string()});
    EXPECT_FALSE(session->projectManager().open()) << "the docked copy closes";

    // An application without the window leaves its item out.
    QuorlCommands bare(*root, {});
    bare.setFocus(focus);
    for (const CommandMenu &menu : bare.menus())
        for (const CommandItem &each : menu.items)
            EXPECT_NE(each.title.toStdString(), "Project Manager Window");
}

} // namespace
} // namespace quorl
