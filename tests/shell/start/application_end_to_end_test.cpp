#include "app/agent_client_fixture.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "conversations/conversation_git.h"
#include "conversations/conversation_local_store.h"
#include "conversations/views/composer/composer_editor.h"
#include "conversations/views/composer/conversation_composer.h"
#include "conversations/views/composer/conversation_input_region.h"
#include "conversations/views/conversation_view.h"
#include "conversations/views/transcript/transcript_text_view.h"
#include "conversations/views/transcript/transcript_view.h"
#include "conversations/views/transcript/transcript_viewport.h"
#include "conversations/windows/conversation_scene.h"
#include "conversations/windows/conversation_window_view.h"
#include "core/processes/background_work.h"
#include "core/processes/serial_executor.h"
#include "lifecycle/engine/snapshot/lifecycle_overview_model.h"
#include "lifecycle/pages/lifecycle_section_pages.h"
#include "platform/secrets/session_secret_store.h"
#include "platform/views/scene_registry.h"
#include "project/project_profile.h"
#include "record/project_store.h"
#include "record/types/item.h"
#include "registry/registry_account.h"
#include "registry/registry_library.h"
#include "registry/registry_library_fixture.h"
#include "registry/shared_registry.h"
#include "shell/launcher/launcher_window.h"
#include "shell/menus/quorl_commands.h"
#include "shell/menus/quorl_menu_bars.h"
#include "shell/project_window/project_sheet.h"
#include "shell/project_window/project_window.h"
#include "shell/project_window/workspace_header.h"
#include "shell/project_window/workspace_status_bar.h"
#include "shell/project_window/workspace_terminal_area.h"
#include "shell/project_window/workspace_view.h"
#include "shell/start/quorl_native_app.h"
#include "support/git_setup.h"
#include "support/run_task.h"
#include "support/session_bus_close.h"
#include "support/user_input.h"
#include "support/views/conversation_view_fixture.h"
#include "support/views/recording_documents.h"
#include "support/wait_until.h"
#include "widgets/style/focus_ring.h"
#include "widgets/style/reading_tab_order.h"
#include "window_kit/project_window_registry.h"
#include "workspace_kit/workspace_navigation.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QPushButton>
#include <QThreadPool>
#include <QWindow>

#include <csignal>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

// The application as a start builds it: the root model of `--project` on a
// temporary state folder, its agent client talking to the fake bridge,
// and the shell's windows on the offscreen platform.
class ApplicationEndToEndTest : public testing::AgentClientTest {
protected:
    struct Run {
        std::unique_ptr<RPCProcess> codex;
        std::unique_ptr<RPCProcess> claude;
        std::unique_ptr<AppModel> root;
        std::unique_ptr<SceneRegistry> scenes;
        std::unique_ptr<ProjectWindowRegistry> windows;
        std::unique_ptr<QuorlNativeApp> shell;
        bool ended = false;
    };

    ApplicationEndToEndTest()
    {
        testing::setUpGit(project, {QStringLiteral("init"), QStringLiteral("-q")});
        // A named project opens without the setup sheet over its window.
        testing::writeTestFile(project / ".quorl" / "project.json", R"({"name": "project"})");
        bridge.on("turn/start", testing::FakeReaction::reply(JSONValue::makeObject(),
                                                             testing::claudeReply("Hello from the agent.")));
        usePeer(testing::FakePeer::bridge, bridge);
        client = std::make_unique<AgentConnections>(environment, resources);
    }

    ~ApplicationEndToEndTest() override { stop(); }

    Run &start(std::vector<std::string> arguments)
    {
        stop();
        run = std::make_unique<Run>();
        run->codex = std::make_unique<RPCProcess>(clock);
        run->claude = std::make_unique<RPCProcess>(clock);
        auto services = std::make_shared<AppServices>(clock, *client, hub, activity, watching);
        services->environment = environment;
        services->arguments = std::move(arguments);
        services->home = home;
        services->lifecycle = lifecycle;
        run->root = std::make_unique<AppModel>(*run->codex, *run->claude, services, state, true, false, true,
                                               std::nullopt);
        run->scenes = std::make_unique<SceneRegistry>();
        host.services.scenes = run->scenes.get();
        declareConversationScene(*run->scenes, *run->root, conversationWindowView(host.services),
                                 [](const std::string &) {});
        run->windows = std::make_unique<ProjectWindowRegistry>();
        run->shell = std::make_unique<QuorlNativeApp>(
            *run->root, *run->scenes, *run->windows,
            HostedViewContext{*run->scenes, host.services, git,
                              lifecyclePages ? lifecycleSectionPages(documents, {run->scenes.get(), &host.services})
                                             : WorkspacePageMaker(),
                              registryLibrary});
        run->shell->endRun = [this] { run->ended = true; };
        run->shell->delegate().quit.ask = [this](QuitAlert alert) {
            alerts.push_back(alert);
            return -1;
        };
        run->shell->start();
        settle();
        return *run;
    }

    void stop()
    {
        if (!run)
            return;
        run->claude->close();
        run->codex->close();
        for (const QString &scene : {QuorlNativeApp::workspaceScene, QStringLiteral("conversation")})
            for (QWidget *window : run->scenes->windows(scene))
                delete window;
        settle();
        QThreadPool::globalInstance()->waitForDone();
        // A git read of a closed window's catalog still on a thread of its
        // own resumes in the git reader, which goes with the fixture.
        finishBackgroundWork(std::chrono::seconds(20));
        QCoreApplication::processEvents();
        run.reset();
    }

    static void settle()
    {
        for (int turn = 0; turn < 6; ++turn)
            QCoreApplication::processEvents();
    }

    std::vector<QWidget *> visibleWorkspaceWindows() const
    {
        std::vector<QWidget *> result;
        for (QWidget *window : run->scenes->windows(QuorlNativeApp::workspaceScene))
            if (window->isVisible())
                result.push_back(window);
        return result;
    }

    ProjectWindow *onlyProjectWindow() const
    {
        const auto windows = visibleWorkspaceWindows();
        return windows.size() == 1 ? qobject_cast<ProjectWindow *>(windows.front()) : nullptr;
    }

    QPushButton *button(QWidget *window, const QString &text) const
    {
        for (QPushButton *candidate : window->findChildren<QPushButton *>())
            if (candidate->text() == text && candidate->isVisible())
                return candidate;
        return nullptr;
    }

    // The project's window started and in front, the application's menus
    // and their shortcuts bound to it; a null window when it does not show
    // or takes no focus.
    struct InFront {
        QPointer<ProjectWindow> window;
        std::unique_ptr<QuorlCommands> commands;
        std::unique_ptr<QuorlMenuBars> bars;
    };
    InFront startInFront()
    {
        start({"quorl", "--project", project.string()});
        InFront front{onlyProjectWindow(), nullptr, nullptr};
        if (!front.window)
            return front;
        front.commands = std::make_unique<QuorlCommands>(
            *run->root,
            CommandHooks{[] {}, [] {}, [](const QString &) {}, [](const std::optional<fs::path> &) {}});
        front.bars = std::make_unique<QuorlMenuBars>(*front.commands);
        front.window->activateWindow();
        if (!testing::waitForWindowActive(front.window) ||
            !testing::waitUntil([&] { return front.window->focusWidget() != nullptr; }))
            front.window = nullptr;
        return front;
    }

    // A fresh git folder with no project name, started as the project, and
    // its window's setup sheet once it shows; nulls when either does not.
    struct FreshProject {
        ProjectWindow *window = nullptr;
        AppModel *session = nullptr;
        QDialog *sheet = nullptr;
    };
    FreshProject startFreshProject()
    {
        const fs::path fresh = home / "fresh";
        fs::create_directories(fresh);
        testing::setUpGit(fresh, {QStringLiteral("init"), QStringLiteral("-q")});
        start({"quorl", "--project", fresh.string()});
        FreshProject opened{onlyProjectWindow(), run->root->session(fresh), nullptr};
        if (!opened.window || !opened.session)
            return opened;
        testing::waitUntil([&] {
            opened.sheet = opened.window->findChild<QDialog *>(QStringLiteral("projectSheetDialog"));
            return opened.sheet && opened.sheet->isVisible();
        });
        return opened;
    }

    testing::FakePeerScript bridge{testing::FakePeer::bridge};
    testing::ConversationViewFixture host{clock, hub, LifecycleReading::system()};
    ConversationGit git{clock};
    // Whether the windows show the program's own lifecycle pages.
    bool lifecyclePages = false;
    // The registry library the windows' status bars show; none by default.
    std::function<RegistryLibrary *()> registryLibrary;
    testing::RecordingDocuments documents;
    std::unique_ptr<Run> run;
    std::vector<QuitAlert> alerts;
};

TEST_F(ApplicationEndToEndTest, AProjectWindowsHeaderCountsWhatItsRecordHolds)
{
    start({"quorl", "--project", project.string()});
    ProjectWindow *window = onlyProjectWindow();
    ASSERT_TRUE(window);
    auto *workspace = window->findChild<WorkspaceView *>();
    ASSERT_TRUE(workspace);
    AppModel *session = run->root->session(project);
    ASSERT_TRUE(session);
    // The window came before the record: its header follows the record
    // that arrives after it.
    testing::runTask(session->recordSettled());
    ASSERT_TRUE(session->record());

    testing::runTask(session->record()->insert(
        Item("Pay with a saved card", "", ItemPriority::normal, 0, ItemSourceKind::person, 1, std::nullopt,
             std::nullopt, Resolution::story, clock.now(), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
             std::nullopt, std::nullopt, false, PrototypeWish::optional)));
    const auto stories = [&] {
        const auto &tabs = workspace->header()->tabs();
        const auto found = tabs.find(WorkspaceSection::stories);
        return found == tabs.end() ? TabCount{} : found->second;
    };
    EXPECT_TRUE(testing::waitUntil([&] { return stories() != TabCount{}; }))
        << "the store's change reloads the overview the header counts from";
    EXPECT_EQ(workspace->header()->tabs(), workspace->lifecycle().overview().tabs);
}

// Window › Close Window closes the project window in front, from its menu
// and from Ctrl+W pressed wherever its focus is, a conversation's composer
// too, as a desktop's Close Window does.
TEST_F(ApplicationEndToEndTest, CtrlWClosesTheProjectWindowInFront)
{
    const struct {
        const char *name;
        // Puts the focus in the window; none leaves it where the window put it.
        std::function<void(ProjectWindow &)> focus;
    } cases[] = {
        {"where the window put it", nullptr},
        {"a conversation's composer",
         [this](ProjectWindow &window) {
             run->root->session(project)->navigate(WorkspaceSection::conversations);
             settle();
             QPushButton *newConversation = button(&window, QStringLiteral("New Conversation"));
             ASSERT_TRUE(newConversation);
             testing::mouseClick(newConversation, Qt::LeftButton);
             settle();
             auto *view = window.findChild<ConversationView *>();
             ASSERT_TRUE(view);
             QPlainTextEdit *editor = view->inputRegion().composer().editor().textView();
             editor->setFocus(Qt::TabFocusReason);
             testing::keyClicks(editor, QStringLiteral("Unsent words"));
             settle();
             ASSERT_EQ(QApplication::focusWidget(), editor);
         }},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        InFront front = startInFront();
        const QPointer<ProjectWindow> window = front.window;
        ASSERT_TRUE(window);
        if (each.focus)
            each.focus(*window);
        settle();
        QMenuBar *bar = front.bars->barOf(window);
        ASSERT_TRUE(bar);
        QAction *close = nullptr;
        for (QAction *menu : bar->actions())
            if (menu->menu() && menu->text().remove(QLatin1Char('&')) == QStringLiteral("Window"))
                for (QAction *item : menu->menu()->actions())
                    if (item->text() == QStringLiteral("Close Window"))
                        close = item;
        ASSERT_TRUE(close);
        EXPECT_TRUE(close->isEnabled());
        testing::keyClick(window->focusWidget(), Qt::Key_W, Qt::ControlModifier);
        settle();
        EXPECT_TRUE(!window || !window->isVisible());
    }
}

// A section's shortcut takes the keyboard to the page it opens: to its
// search field where it has one, else to its first control, ringed, from
// wherever the focus was on the way there (the header's Home tab, where the
// window opens, or the page before). A tab clicked in the header keeps the
// focus. Tab and Shift+Tab then go round the window's shown controls only.
TEST_F(ApplicationEndToEndTest, ASectionsShortcutTakesTheKeyboardToItsPage)
{
    const ReadingTabOrder readingOrder;
    const FocusRing ring;
    lifecyclePages = true;
    // The session bus gives up on a service that does not answer after 25
    // seconds; a window that waited on the keyring would come only then, with
    // the read ended. So the read still waiting once the window has answered a
    // key is the proof, with no bound on how long the start may take.
    InFront front = startInFront();
    const QPointer<ProjectWindow> window = front.window;
    ASSERT_TRUE(window);
    auto *workspace = window->findChild<WorkspaceView *>();
    ASSERT_TRUE(workspace);
    settle();
    const auto inPage = [&](const QWidget *widget) { return widget && workspace->page()->isAncestorOf(widget); };
    const auto searchField = [](const QWidget *widget) {
        const auto *field = qobject_cast<const QLineEdit *>(widget);
        return field && field->placeholderText() == QStringLiteral("Search");
    };
    const struct {
        const char *name;
        Qt::Key key;
        WorkspaceSection section;
        bool search;
        // A control the page shows once its record is read, if it waits.
        const char *loaded;
    } cases[] = {
        {"Stories from the Home tab", Qt::Key_3, WorkspaceSection::stories, true, nullptr},
        {"Epics from the Stories page", Qt::Key_4, WorkspaceSection::epics, true, nullptr},
        {"Home from the Epics page", Qt::Key_1, WorkspaceSection::home, false, nullptr},
        {"Tests, whose bar loses its search field once it finds no tests", Qt::Key_6, WorkspaceSection::tests, false,
         "newTest"},
        {"Planning from the Tests page", Qt::Key_2, WorkspaceSection::planning, true, nullptr},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        testing::keyClick(window->focusWidget(), each.key, Qt::ControlModifier);
        settle();
        ASSERT_EQ(run->root->session(project)->section(), each.section);
        if (each.loaded) {
            ASSERT_TRUE(testing::waitUntil([&] {
                const auto *control = workspace->page()->findChild<QWidget *>(QString::fromLatin1(each.loaded));
                return control && control->isVisible() && !workspace->page()->findChild<QLineEdit *>();
            }));
            settle();
        }
        QWidget *focused = QApplication::focusWidget();
        ASSERT_TRUE(inPage(focused)) << (focused ? focused->metaObject()->className() : "nothing");
        EXPECT_EQ(searchField(focused), each.search) << focused->metaObject()->className();
        EXPECT_EQ(ring.ringed(), focused);
    }

    const auto shownPart = [&](const QWidget *stop) {
        EXPECT_TRUE(stop->isVisible()) << stop->metaObject()->className() << " of a part not shown";
        if (workspace->isAncestorOf(stop) && !workspace->header()->isAncestorOf(stop) &&
            !workspace->statusBar()->isAncestorOf(stop) && !workspace->terminalArea()->isAncestorOf(stop))
            EXPECT_TRUE(inPage(stop)) << stop->metaObject()->className() << " of a page not shown";
    };
    QWidget *first = QApplication::focusWidget();
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        SCOPED_TRACE(key == Qt::Key_Tab ? "Tab" : "Shift+Tab");
        first->setFocus(Qt::TabFocusReason);
        for (int press = 0; press < 200; ++press) {
            testing::keyClick(QApplication::focusWidget(), key, key == Qt::Key_Tab ? Qt::NoModifier : Qt::ShiftModifier);
            QWidget *reached = QApplication::focusWidget();
            ASSERT_TRUE(reached) << "the focus is on nothing";
            if (reached == first)
                break;
            shownPart(reached);
        }
        EXPECT_EQ(QApplication::focusWidget(), first) << "round the window";
    }

    auto *epics = workspace->header()->navigation()->tab(WorkspaceSection::epics);
    ASSERT_TRUE(epics);
    testing::mouseClick(epics, Qt::LeftButton);
    settle();
    ASSERT_EQ(run->root->session(project)->section(), WorkspaceSection::epics);
    EXPECT_EQ(QApplication::focusWidget(), workspace->header()->navigation()->tab(WorkspaceSection::epics))
        << "a tab clicked keeps the focus";
}

TEST_F(ApplicationEndToEndTest, AProjectWithoutANameOpensWithTheSetupSheetWhichTheKeyboardWalksAndEscapeLeaves)
{
    const FreshProject opened = startFreshProject();
    ProjectWindow *window = opened.window;
    ASSERT_TRUE(window);
    AppModel *session = opened.session;
    ASSERT_TRUE(session);
    EXPECT_TRUE(session->pendingProjectSheet());
    QDialog *dialog = opened.sheet;
    ASSERT_TRUE(dialog && dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    // A dialog of its window, with no minimise or maximise of its own.
    EXPECT_EQ(dialog->windowType(), Qt::Dialog);
    EXPECT_FALSE(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(dialog->windowHandle()->transientParent(), window->windowHandle());
    auto *sheet = dialog->findChild<ProjectSheet *>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("sheetTitle"))->text(), QStringLiteral("New project"));

    // It opens with the focus in its name field, where Return continues.
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("nameField"));
    ASSERT_TRUE(name);
    EXPECT_EQ(dialog->focusWidget(), name);
    testing::keyClick(name, Qt::Key_Return);
    // Each page's part is written off the main thread before the next shows.
    ASSERT_TRUE(testing::waitUntil([&] { return !sheet->busy(); }));
    settle();
    EXPECT_EQ(sheet->sheet().page(), ProjectSheetModel::Page::conventions);
    QPushButton *next = button(dialog, QStringLiteral("Continue"));
    ASSERT_TRUE(next);
    testing::mouseClick(next, Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return !sheet->busy(); }));
    settle();
    EXPECT_EQ(sheet->sheet().page(), ProjectSheetModel::Page::setup);
    EXPECT_EQ(ProjectProfile::load(home / "fresh").name, "fresh");
    // Escape is its Later.
    ASSERT_TRUE(button(dialog, QStringLiteral("Later")));
    QPointer<QDialog> shown(dialog);
    testing::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Escape);
    ASSERT_TRUE(testing::waitUntil([&] { return !shown || !shown->isVisible(); }));
    EXPECT_FALSE(session->pendingProjectSheet());
    EXPECT_EQ(session->section(), WorkspaceSection::home);
}

TEST_F(ApplicationEndToEndTest, ASetupSheetClosedOnItsFirstPageStaysClosedWhileThePersonWorksOn)
{
    const FreshProject opened = startFreshProject();
    ProjectWindow *window = opened.window;
    ASSERT_TRUE(window);
    AppModel *session = opened.session;
    ASSERT_TRUE(session);
    QPointer<QDialog> dialog(opened.sheet);
    ASSERT_TRUE(dialog && dialog->isVisible());
    testing::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog.data(), Qt::Key_Escape);
    ASSERT_TRUE(testing::waitUntil([&] { return !dialog || !dialog->isVisible(); }));
    EXPECT_FALSE(session->pendingProjectSheet());

    // The session changes as the person goes on; the sheet stays closed.
    session->navigate(WorkspaceSection::planning);
    settle();
    session->navigate(WorkspaceSection::home);
    settle();
    const auto shownSheets = [&] {
        int shown = 0;
        for (QDialog *sheet : window->findChildren<QDialog *>(QStringLiteral("projectSheetDialog")))
            shown += sheet->isVisible() ? 1 : 0;
        return shown;
    };
    EXPECT_EQ(shownSheets(), 0);
}

TEST_F(ApplicationEndToEndTest, AProjectWindowTalksToTheAgentAndComesBackAfterARestart)
{
    start({"quorl", "--project", project.string()});
    ProjectWindow *window = onlyProjectWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("project"));

    // What the section tabs do.
    run->root->session(project)->navigate(WorkspaceSection::conversations);
    settle();
    QPushButton *newConversation = button(window, QStringLiteral("New Conversation"));
    ASSERT_TRUE(newConversation);
    testing::mouseClick(newConversation, Qt::LeftButton);
    settle();
    ConversationView *view = window->findChild<ConversationView *>();
    ASSERT_TRUE(view);
    QPlainTextEdit *editor = view->inputRegion().composer().editor().textView();
    testing::keyClicks(editor, QStringLiteral("Build the parser"));
    settle();
    auto *send = view->findChild<QPushButton *>(QStringLiteral("send"));
    ASSERT_TRUE(send);
    ASSERT_TRUE(testing::waitUntil([&] { return send->isEnabled(); }));
    testing::mouseClick(send, Qt::LeftButton);
    const auto transcript = [&] { return view->findChild<TranscriptView *>()->textView().toPlainText(); };
    ASSERT_TRUE(testing::waitUntil([&] {
        clock.advance(ConversationRuntime::publicationDelay);
        return transcript().contains(QStringLiteral("Hello from the agent."));
    })) << transcript().toStdString();
    ASSERT_TRUE(testing::waitUntil([&] {
        clock.advance(ConversationRuntime::publicationDelay);
        return !run->root->hasRunningWork();
    }));

    const QUuid conversation = run->root->session(project)->selected()->id();
    testing::keyClicks(editor, QStringLiteral("Unsent words"));
    settle();
    EXPECT_TRUE(run->shell->requestQuit());
    EXPECT_TRUE(alerts.empty());
    EXPECT_TRUE(run->ended);
    const auto workspace = ConversationLocalStore(state).readWorkspace();
    ASSERT_TRUE(workspace);
    ASSERT_EQ(workspace->projects.size(), 1u);
    EXPECT_EQ(workspace->projects.front().project, project.string());

    // A start without a project restores the window and the draft.
    start({"quorl"});
    window = onlyProjectWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->target().path, project.string());
    const auto restored = run->root->runtime(conversation);
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->draft(), "Unsent words");
}

// A keyring that owns its name on the session bus and never answers, as one
// hung on a prompt does: the window comes without waiting on it and answers
// keys, and the registry's sign-in says it waits for the keyring.
TEST_F(ApplicationEndToEndTest, AKeyringThatNeverAnswersHoldsNeitherTheWindowNorItsKeys)
{
    const QString daemonProgram = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemonProgram.isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed (scripts/setup installs it).";
    QProcess daemon;
    daemon.start(daemonProgram, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    ASSERT_TRUE(daemon.waitForStarted());
    ASSERT_TRUE(testing::waitUntil([&] { return daemon.canReadLine(); }));
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    QProcess keyring;
    keyring.start(QStringLiteral(QUORL_BUS_NAME_HOLDER), {address, QStringLiteral("org.freedesktop.secrets")});
    ASSERT_TRUE(keyring.waitForStarted());
    ASSERT_TRUE(testing::waitUntil([&] { return keyring.canReadLine(); }));
    ASSERT_EQ(keyring.readLine().trimmed(), QByteArray("held"));
    ASSERT_EQ(::kill(pid_t(keyring.processId()), SIGSTOP), 0);
    const QByteArray sessionBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    testing::outliveTheSessionBus();

    testing::UnusedBrowser browser;
    const fs::path fallback = home / "Registry sign-in.json";
    SharedRegistry registry({clock, browser, nullptr,
                             RegistryConfiguration{"127.0.0.1", "client", "audience", "http://127.0.0.1:9",
                                                   "http://localhost:3000/callback", std::nullopt},
                             [fallback] { return sessionSecretStore(fallback); }, home / "Registry Publications",
                             nullptr, RegistryHTTP()});
    registryLibrary = [&registry] { return &registry.library(); };
    lifecyclePages = true;
    // The session bus gives up on a service that does not answer after 25
    // seconds; a window that waited on the keyring would come only then, with
    // the read ended. So the read still waiting once the window has answered a
    // key is the proof, with no bound on how long the start may take.
    InFront front = startInFront();
    const QPointer<ProjectWindow> window = front.window;
    EXPECT_TRUE(window);
    if (window) {
        auto *workspace = window->findChild<WorkspaceView *>();
        ASSERT_TRUE(workspace);
        EXPECT_TRUE(registry.library().account().awaitingKeyring());
        EXPECT_EQ(workspace->statusBar()->registryButton()->toolTip(),
                  QStringLiteral("Your Quorl sign-in is read once the desktop’s keyring answers"));
        settle();
        ASSERT_TRUE(window->focusWidget());
        testing::keyClick(window->focusWidget(), Qt::Key_3, Qt::ControlModifier);
        settle();
        EXPECT_EQ(run->root->session(project)->section(), WorkspaceSection::stories);
        EXPECT_TRUE(registry.library().account().awaitingKeyring()) << "the window waited on the keyring";
    }
    front.bars.reset();
    front.commands.reset();
    stop();
    // Gone, the stand-in's name is free and the keyring's calls end.
    keyring.kill();
    keyring.waitForFinished();
    EXPECT_TRUE(SerialExecutor::finishJobsInFlight(std::chrono::seconds(30)));
    registryLibrary = {};
    if (sessionBus.isNull())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", sessionBus);
    daemon.terminate();
    daemon.waitForFinished();
}

} // namespace
} // namespace quorl
