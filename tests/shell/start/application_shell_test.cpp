#include "app/app_model_fixture.h"
#include "app/app_settings.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "app/recent_projects.h"
#include "conversations/conversation_git.h"
#include "conversations/conversation_link.h"
#include "conversations/conversation_window_target.h"
#include "core/files/file_access.h"
#include "core/json/json_value.h"
#include "core/processes/background_work.h"
#include "core/processes/serial_executor.h"
#include "governance/governance_store.h"
#include "lifecycle/pages/home/lifecycle_home.h"
#include "lifecycle/pages/lifecycle_section_pages.h"
#include "platform/theme/appearance.h"
#include "platform/theme/system_colour_scheme.h"
#include "platform/views/focused_values.h"
#include "platform/views/scene_registry.h"
#include "platform/views/window_fitting.h"
#include "shell/help/about_box.h"
#include "shell/launcher/launcher_window.h"
#include "shell/project_window/project_window.h"
#include "shell/project_window/workspace_view.h"
#include "shell/start/quorl_native_app.h"
#include "shell/start/single_instance.h"
#include "shell/tray/project_panel_controller.h"
#include "shell/tray/project_panel_view.h"
#include "support/git_setup.h"
#include "support/main_thread_stretch.h"
#include "support/views/conversation_view_fixture.h"
#include "support/views/opened_size.h"
#include "support/views/recording_documents.h"
#include "support/wait_until.h"
#include "window_kit/app_delegate.h"
#include "window_kit/project_scoped.h"
#include "window_kit/project_window_registry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QThreadPool>
#include <QTimeZone>
#include <QWindow>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

// The shell over a real root model on a temporary state folder, with a
// stand-in conversation scene that records what it is asked to show.
class ApplicationShellTest : public ::testing::Test, protected testing::AppModelFixture {
protected:
    ApplicationShellTest()
    {
        root = makeRoot(false);
        Scene conversation;
        conversation.id = QStringLiteral("conversation");
        conversation.content = [this](const std::optional<WindowValue> &value) -> QWidget * {
            conversationWindows.push_back(value->value.value<ConversationWindowTarget>().id);
            return new QLabel;
        };
        scenes.declare(conversation);
        shell = std::make_unique<QuorlNativeApp>(
            *root, scenes, registry,
            HostedViewContext{scenes, host.services, git, lifecycleSectionPages(documents, {&scenes, &host.services}),
                              {},
                              [this](AppModel &, const RegistryReviewTarget &target, QWidget *parent) -> QDialog * {
                                  reviewed.push_back(target.id());
                                  lastReview = new QDialog(parent);
                                  return lastReview;
                              }});
    }

    ~ApplicationShellTest() override
    {
        for (const QString &scene : {QuorlNativeApp::workspaceScene, QStringLiteral("conversation")})
            for (QWidget *window : scenes.windows(scene))
                delete window;
        settle();
        QThreadPool::globalInstance()->waitForDone();
        // A git read of a closed window's catalog still on a thread of its
        // own resumes in the git reader, which goes with the fixture.
        finishBackgroundWork(std::chrono::seconds(20));
        shell.reset();
    }

    // The deferred steps of the windows run on later turns of the loop.
    static void settle()
    {
        for (int turn = 0; turn < 6; ++turn)
            QCoreApplication::processEvents();
    }

    // The project's window as opening it from anywhere shows it.
    AppModel *showProject(const fs::path &project)
    {
        shell->configureWindows();
        root->showProject(project, std::nullopt);
        settle();
        return root->session(project);
    }

    // Starts the shell with a link to a conversation of `project` held,
    // as the first start hands its own links over, and checks that the
    // conversation's window opened in front.
    void startWithLinkTo(const fs::path &project)
    {
        const auto runtime = listConversation(*root, "Fix the login flow", project.string());
        shell->delegate().openURLs({QUrl(QString::fromStdString(ConversationLink::of(runtime->id())))});
        shell->start();
        settle();
        ASSERT_EQ(conversationWindows, std::vector<QUuid>{runtime->id()});
        const std::vector<QWidget *> conversation = scenes.windows(QStringLiteral("conversation"));
        ASSERT_EQ(conversation.size(), 1u);
        EXPECT_EQ(QApplication::activeWindow(), conversation.front());
    }

    std::vector<QWidget *> workspaceWindows() const { return scenes.windows(QuorlNativeApp::workspaceScene); }
    template<typename T>
    std::vector<T *> windowsOf() const
    {
        std::vector<T *> result;
        for (QWidget *window : workspaceWindows())
            if (auto *typed = qobject_cast<T *>(window); typed && window->isVisible())
                result.push_back(typed);
        return result;
    }

    struct Prompted {
        ClosePrompt prompt;
        std::function<void(bool)> done;
    };

    // The targets of the registry reviews the project windows showed.
    std::vector<std::string> reviewed;
    QPointer<QDialog> lastReview;
    std::unique_ptr<AppModel> root;
    testing::ConversationViewFixture host{clock, hub, LifecycleReading{nullptr, QTimeZone("Europe/London"), "/home"}};
    ConversationGit git{clock};
    // Windows open fitted to the test screen, as the program's do.
    WindowFitting fitting;
    SceneRegistry scenes;
    testing::RecordingDocuments documents;
    std::vector<Prompted> prompts;
    ProjectWindowRegistry registry{[this](QWidget *, const ClosePrompt &prompt, std::function<void(bool)> done) {
        prompts.push_back({prompt, std::move(done)});
    }};
    std::vector<QUuid> conversationWindows;
    std::unique_ptr<QuorlNativeApp> shell;
};

TEST_F(ApplicationShellTest, OpenRestoredWindowsOpensOneWindowPerWindowlessSessionWithAProject)
{
    struct Case {
        const char *name;
        std::vector<int> windowCounts;
        bool withProject;
        std::size_t opened;
        bool result;
    };
    const Case cases[] = {
        {"one of two windowless", {1, 0}, true, 1, true},
        {"all with windows", {1, 1}, true, 0, false},
        {"windowless without a project", {0}, false, 0, true},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<std::shared_ptr<AppModel>> sessions;
        for (std::size_t index = 0; index < test.windowCounts.size(); ++index) {
            auto session = AppModel::makeSession(*root);
            if (test.withProject)
                session->openProject(makeProject(std::string(test.name) + std::to_string(index)));
            session->setWindowCount(test.windowCounts[index]);
            sessions.push_back(session);
        }
        root->shared().setSessions(sessions);
        EXPECT_EQ(shell->openRestoredWindows(), test.result);
        EXPECT_EQ(workspaceWindows().size(), test.opened);
        if (test.opened == 1) {
            auto *window = qobject_cast<ProjectWindow *>(workspaceWindows().front());
            ASSERT_TRUE(window);
            EXPECT_EQ(window->target().path, sessions.back()->project()->string());
        }
        for (QWidget *window : workspaceWindows())
            delete window;
        root->shared().setSessions({});
        settle();
    }
}

TEST_F(ApplicationShellTest, TheFirstLauncherRestoresOnceAndClosesItselfALaterOneDoesNeither)
{
    const fs::path project = makeProject("site");
    ASSERT_TRUE(root->openSession(project));
    shell->start();
    settle();
    ASSERT_EQ(windowsOf<ProjectWindow>().size(), 1u);
    EXPECT_TRUE(windowsOf<LauncherWindow>().empty());
    EXPECT_FALSE(root->shared().launcherWindow);
    EXPECT_TRUE(root->shared().windowsRestored);
    ProjectWindow *window = windowsOf<ProjectWindow>().front();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("site"));
    EXPECT_EQ(window->minimumSize(), testing::openedSize(*window, QSize(1100, 650)));
    EXPECT_EQ(window->size(), testing::openedSize(*window, QSize(1180, 820)));
    EXPECT_EQ(root->session(project)->windowCount(), 1);
    EXPECT_EQ(focusedValuesOf(window).projectSession, root->session(project));

    // A second launcher, as reopening with no window opens one.
    root->shared().showLauncher();
    settle();
    EXPECT_EQ(windowsOf<LauncherWindow>().size(), 1u);
    EXPECT_EQ(windowsOf<ProjectWindow>().size(), 1u);
    EXPECT_EQ(root->shared().launcherWindow, windowsOf<LauncherWindow>().front());

    // Opening the project again fronts its one window and closes the launcher.
    root->showProject(project, std::nullopt);
    settle();
    EXPECT_EQ(windowsOf<ProjectWindow>().size(), 1u);
    EXPECT_TRUE(windowsOf<LauncherWindow>().empty());
}

TEST_F(ApplicationShellTest, WithNothingToRestoreTheLauncherStays)
{
    shell->start();
    settle();
    ASSERT_EQ(windowsOf<LauncherWindow>().size(), 1u);
    EXPECT_GE(windowsOf<LauncherWindow>().front()->minimumSize().width(), 540);
    EXPECT_TRUE(windowsOf<ProjectWindow>().empty());
}

TEST_F(ApplicationShellTest, ConversationLinksOpenASavedConversationAndNothingElse)
{
    const fs::path project = makeProject("site");
    const auto runtime = listConversation(*root, "Fix the login flow", project.string());
    const QString id = runtime->id().toString(QUuid::WithoutBraces);
    shell->openLink(QUrl(QString::fromStdString(ConversationLink::of(runtime->id()))));
    settle();
    EXPECT_EQ(conversationWindows, std::vector<QUuid>{runtime->id()});
    // Its transcript was empty: the conversation is connected and loaded.
    EXPECT_EQ(client.refreshes, 1);
    EXPECT_FALSE(root->issue());

    const char *refused[] = {"unknown", "extra path component", "query", "port"};
    const QString links[] = {
        QStringLiteral("quorl-native-poc://chat/") + QUuid::createUuid().toString(QUuid::WithoutBraces),
        QStringLiteral("quorl-native-poc://chat/") + id + QStringLiteral("/more"),
        QStringLiteral("quorl-native-poc://chat/") + id + QStringLiteral("?x=1"),
        QStringLiteral("quorl-native-poc://chat:8080/") + id,
    };
    for (int index = 0; index < 4; ++index) {
        SCOPED_TRACE(refused[index]);
        root->setIssue(std::nullopt);
        shell->openLink(QUrl(links[index]));
        EXPECT_EQ(root->issue(), std::optional<std::string>(QuorlNativeApp::noConversation));
    }
    EXPECT_EQ(conversationWindows.size(), 1u);
}

TEST_F(ApplicationShellTest, PatternLinksNeedAnOpenProject)
{
    const QUrl link(QStringLiteral("quorl://install-pattern/swift-concurrency"));
    shell->openLink(link);
    settle();
    EXPECT_EQ(root->issue(), std::optional<std::string>(QuorlNativeApp::openProjectFirst));
    EXPECT_EQ(windowsOf<LauncherWindow>().size(), 1u);

    AppModel *session = root->openSession(makeProject("site"));
    ASSERT_TRUE(session);
    shell->openLink(link);
    // The project's window shows the review of that registry pattern, once
    // the library has been looked through off the main thread.
    ASSERT_TRUE(testing::waitUntil([&] { return session->installTarget().has_value(); }));
    settle();
    EXPECT_EQ(session->installTarget()->remoteID, "swift-concurrency");
    EXPECT_FALSE(session->installTarget()->item);
    ASSERT_EQ(windowsOf<ProjectWindow>().size(), 1u);
    EXPECT_EQ(windowsOf<ProjectWindow>().front()->target().path, session->project()->string());

    // A pattern of the project linked to that id is the one reviewed.
    const std::filesystem::path file =
        GovernanceStore(*session->project(), GovernanceKind::patterns).directory() / "concurrency.md";
    writeFileAtomically(file, "---\nname: Concurrency\nregistryId: swift-concurrency\n---\nBody.\n");
    session->setInstallTarget(std::nullopt);
    shell->openLink(link);
    ASSERT_TRUE(testing::waitUntil([&] { return session->installTarget().has_value(); }));
    settle();
    ASSERT_TRUE(session->installTarget()->item);
    EXPECT_EQ(session->installTarget()->item->name, "Concurrency");
    EXPECT_EQ(session->installTarget()->id(), session->installTarget()->item->url.string());

    // The window shows the review of each new target over itself; closing it
    // clears the target.
    EXPECT_EQ(reviewed, (std::vector<std::string>{"swift-concurrency", session->installTarget()->id()}));
    ASSERT_TRUE(lastReview);
    EXPECT_TRUE(lastReview->isVisible());
    lastReview->reject();
    settle();
    EXPECT_FALSE(session->installTarget());
}

// The pattern linked to the id is found by reading the whole library; one
// slow to read, whose front matter runs to hundreds of thousands of keys,
// holds up the review but not the window.
TEST_F(ApplicationShellTest, APatternLinkLooksThroughTheLibraryOffTheMainThread)
{
    AppModel *session = root->openSession(makeProject("site"));
    ASSERT_TRUE(session);
    std::string heavy = "---\nname: Heavy\nregistryId: swift-concurrency\n";
    for (int key = 0; heavy.size() < 400'000; ++key)
        heavy += "k" + std::to_string(key) + ": 1\n";
    writeFileAtomically(GovernanceStore(*session->project(), GovernanceKind::patterns).directory() / "heavy.md",
        heavy + "---\nBody.\n");
    testing::MainThreadStretchWatch watch;
    shell->openLink(QUrl(QStringLiteral("quorl://install-pattern/swift-concurrency")));
    ASSERT_TRUE(testing::waitUntil([&] { return session->installTarget().has_value(); }, std::chrono::seconds(60)));
    EXPECT_LE(watch.stop().count(), testing::longestMainThreadStretchAllowed().count())
        << "the longest stretch of the main thread, in microseconds of its own time";
    ASSERT_TRUE(session->installTarget()->item);
    EXPECT_EQ(session->installTarget()->item->name, "Heavy");
}

TEST_F(ApplicationShellTest, LinksThatComeBeforeTheHandlerAreHeldAndDeliveredInOrder)
{
    AppDelegate delegate;
    std::vector<QString> opened;
    delegate.openURLs({QUrl(QStringLiteral("quorl://a")), QUrl(QStringLiteral("quorl://b"))});
    EXPECT_EQ(delegate.heldLinks(), 2u);
    delegate.setOpenLink([&](const QUrl &url) { opened.push_back(url.toString()); });
    delegate.openURLs({QUrl(QStringLiteral("quorl://c"))});
    delegate.openURLs({});
    EXPECT_EQ(opened, (std::vector<QString>{QStringLiteral("quorl://a"), QStringLiteral("quorl://b"), QStringLiteral("quorl://c")}));
    EXPECT_EQ(delegate.heldLinks(), 0u);

    // Through the shell: the link of the first start waits for its window.
    const auto runtime = listConversation(*root, "Fix the login flow", makeProject("site").string());
    shell->delegate().openURLs({QUrl(QString::fromStdString(ConversationLink::of(runtime->id())))});
    EXPECT_TRUE(conversationWindows.empty());
    shell->start();
    settle();
    EXPECT_EQ(conversationWindows, std::vector<QUuid>{runtime->id()});
}

// The first start's link waits for the windows of the last run, so that
// the window it opens is the one in front, over the project's window or
// over the launcher that stays when nothing was open.
TEST_F(ApplicationShellTest, TheFirstStartsLinkOpensInFrontOfTheRestoredProjectWindow)
{
    const fs::path project = makeProject("site");
    AppModel *session = root->openSession(project);
    ASSERT_TRUE(session);
    // A project already set up, whose window asks nothing of its own.
    session->setPendingProjectSheet(false);
    startWithLinkTo(project);
    EXPECT_EQ(windowsOf<ProjectWindow>().size(), 1u);
    EXPECT_TRUE(windowsOf<LauncherWindow>().empty());
}

TEST_F(ApplicationShellTest, TheFirstStartsLinkOpensInFrontOfTheLauncherWhenNothingIsRestored)
{
    startWithLinkTo(makeProject("site"));
    EXPECT_TRUE(windowsOf<ProjectWindow>().empty());
    EXPECT_EQ(windowsOf<LauncherWindow>().size(), 1u);
}

TEST_F(ApplicationShellTest, ReopeningShowsTheLauncherOnlyWithoutAnyWindow)
{
    shell->configureWindows();
    QWidget visible;
    visible.show();
    shell->delegate().reopen({&visible});
    EXPECT_TRUE(windowsOf<LauncherWindow>().empty());
    visible.hide();
    shell->delegate().reopen({});
    settle();
    EXPECT_EQ(windowsOf<LauncherWindow>().size(), 1u);
}

// Without a tray the last window's close is the quit: through the guard,
// and a refused quit leaves the launcher rather than no window at all.
TEST_F(ApplicationShellTest, TheLastWindowClosedQuitsThroughTheGuard)
{
    struct Case {
        const char *name;
        bool running;
        int answer;
        bool quits;
    };
    const auto runtime = listConversation(*root, "Fix the login flow", makeProject("site").string());
    // The quit that goes ahead shuts the model down, so it comes last.
    for (const Case &test : {Case{"running, keep working", true, 0, false}, Case{"nothing running", false, -1, true}}) {
        SCOPED_TRACE(test.name);
        root->shared().terminating = false;
        runtime->setTurnID(test.running ? std::optional<std::string>("turn-1") : std::nullopt);
        int ended = 0;
        std::vector<QuitAlert> asked;
        shell->endRun = [&ended] { ++ended; };
        shell->configureWindows();
        shell->delegate().quit.ask = [&](QuitAlert alert) {
            asked.push_back(alert);
            return test.answer;
        };
        shell->lastWindowClosed();
        settle();
        EXPECT_EQ(ended, test.quits ? 1 : 0);
        EXPECT_EQ(asked, test.running ? std::vector<QuitAlert>{QuitAlert::runningWork} : std::vector<QuitAlert>{});
        EXPECT_EQ(windowsOf<LauncherWindow>().size(), test.quits ? 0u : 1u);
        for (QWidget *window : workspaceWindows())
            window->close();
        settle();
    }
    runtime->setTurnID(std::nullopt);
}

// The floating project panel is no window of the person's own: with it
// shown, closing the last project window still quits, as Quorl would
// otherwise run on with a panel that opens nothing and no menu to quit by.
TEST_F(ApplicationShellTest, TheFloatingProjectPanelDoesNotKeepQuorlRunning)
{
    shell->configureWindows();
    AppSettings settings = root->shared().settings();
    settings.showProjectPanel = true;
    root->shared().setSettings(std::move(settings));
    settle();
    auto *controller = qobject_cast<ProjectPanelController *>(root->shared().projectPanel.get());
    ASSERT_NE(controller, nullptr);
    ProjectPanelView *panel = controller->panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(testing::waitUntil([&] { return panel->isVisible(); }));
    int ended = 0;
    shell->endRun = [&ended] { ++ended; };
    shell->delegate().quit.ask = [](QuitAlert) { return -1; };
    shell->lastWindowClosed();
    settle();
    EXPECT_EQ(ended, 1);
}

TEST_F(ApplicationShellTest, TheRegistryCountsWindowsAndClosesTheSessionWithItsLastWindow)
{
    const fs::path project = makeProject("site");
    AppModel *session = showProject(project);
    ASSERT_TRUE(session);
    auto *workspace = windowsOf<ProjectWindow>().front();
    // A new window opens on Home.
    EXPECT_EQ(session->section(), WorkspaceSection::home);
    EXPECT_NE(workspace->findChild<LifecycleHome *>(), nullptr);
    EXPECT_EQ(workspace->findChild<QWidget *>(QStringLiteral("pageMissing")), nullptr);
    QWidget secondary;
    secondary.show();
    registry.registerWindow(&secondary, *session, false);
    EXPECT_EQ(session->windowCount(), 2);
    EXPECT_EQ(registry.session(&secondary), session);

    // The workspace window goes while another window of the project stays.
    EXPECT_TRUE(workspace->close());
    settle();
    EXPECT_EQ(root->session(project), session);
    EXPECT_EQ(session->windowCount(), 1);
    EXPECT_TRUE(session->windowFrame);

    // The last window: nothing works, so the session closes without asking.
    EXPECT_TRUE(secondary.close());
    settle();
    EXPECT_TRUE(prompts.empty());
    EXPECT_FALSE(root->session(project));
}

// The pages of a window hold its session: closing the last window closes
// the session, and the window goes only after it, so its pages must go
// before the session does, whichever page shows.
// The frame comes from the saved workspace, which a damaged or hand-edited
// file may fill with numbers no screen has.
TEST_F(ApplicationShellTest, ASavedFrameIsAppliedOnlyWhenAWindowCanHaveIt)
{
    const QRect opened(10, 20, 300, 200);
    struct Case {
        const char *name;
        std::array<double, 4> frame;
        QRect expected;
    };
    const Case cases[] = {
        {"a frame on the screen", {30, 40, 500, 400}, QRect(30, 40, 500, 400)},
        {"an x past any number a screen has", {1e308, 0, 800, 600}, opened},
        {"a y far below any screen", {0, -1e308, 800, 600}, opened},
        {"a width of a trillion", {0, 0, 1e12, 600}, opened},
        {"a height past 2^63", {0, 0, 800, 9.3e18}, opened},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const auto session = AppModel::makeSession(*root);
        session->windowFrame = test.frame;
        QWidget window;
        window.setGeometry(opened);
        registry.registerWindow(&window, *session, true);
        EXPECT_EQ(window.geometry(), test.expected);
    }
}

TEST_F(ApplicationShellTest, AClosedWindowsPagesGoBeforeItsSession)
{
    for (const WorkspaceSection section : allWorkspaceSections()) {
        SCOPED_TRACE(int(section));
        const fs::path project = makeProject("site-" + std::to_string(int(section)));
        AppModel *session = showProject(project);
        ASSERT_TRUE(session);
        session->setSection(section);
        settle();
        const QPointer<ProjectWindow> window = windowsOf<ProjectWindow>().back();
        const QPointer<ProjectWindowContent> content = window->content();
        ASSERT_TRUE(content);
        bool pagesWentFirst = false;
        QObject::connect(session, &QObject::destroyed, [&] { pagesWentFirst = !content; });
        EXPECT_TRUE(window->close());
        settle();
        EXPECT_FALSE(root->session(project));
        EXPECT_TRUE(pagesWentFirst);
    }
}

TEST_F(ApplicationShellTest, WindowsClosedByTheQuitLeaveTheirSessionsOpen)
{
    const fs::path project = makeProject("site");
    ASSERT_TRUE(showProject(project));
    ProjectWindow *window = windowsOf<ProjectWindow>().front();
    root->shared().terminating = true;
    EXPECT_TRUE(window->close());
    settle();
    EXPECT_TRUE(prompts.empty());
    ASSERT_TRUE(root->session(project));
    EXPECT_TRUE(root->session(project)->windowFrame);
}

TEST_F(ApplicationShellTest, TheLastWindowOfAWorkingProjectAsksFirst)
{
    const fs::path project = makeProject("site");
    AppModel *session = showProject(project);
    ASSERT_TRUE(session);
    const auto runtime = listConversation(*root, "Fix the login flow", project.string());
    runtime->setTurnID("turn-1");
    ProjectWindow *window = windowsOf<ProjectWindow>().front();
    // The name the recent projects give the folder wins over its own.
    RecentProject recent;
    recent.path = project.string();
    recent.name = "The Site";
    testing::replaceRecentProjects(*root, {recent});

    EXPECT_FALSE(window->close());
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].prompt.message, "An agent is still running on The Site.");
    EXPECT_EQ(prompts[0].prompt.detail, "1 conversation is working. Keep the window open to let it finish, or stop "
                                        "the agents and close the project.");
    prompts[0].done(false);
    settle();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(root->session(project), session);

    EXPECT_FALSE(window->close());
    ASSERT_EQ(prompts.size(), 2u);
    prompts[1].done(true);
    settle();
    EXPECT_FALSE(root->session(project));
    EXPECT_TRUE(windowsOf<ProjectWindow>().empty());
    EXPECT_EQ(prompts.size(), 2u);
}

TEST_F(ApplicationShellTest, TheQuitGuardRefusesWhileSomethingIsHalfWrittenAndAsksBeforeStoppingWork)
{
    const auto runtime = listConversation(*root, "Fix the login flow", makeProject("site").string());
    struct Case {
        const char *name;
        bool recording;
        bool unsavedEdit;
        bool editedDocuments;
        bool draftsFail;
        bool running;
        std::vector<int> answers;
        std::vector<QuitAlert> alerts;
        bool quits;
    };
    const Case cases[] = {
        {"recording wins", true, true, true, false, false, {}, {QuitAlert::recording}, false},
        {"an unsaved edit before documents", false, true, true, false, false, {}, {QuitAlert::unsavedEdit}, false},
        {"edited documents", false, false, true, false, false, {}, {QuitAlert::editedDocuments}, false},
        {"drafts, keep working", false, false, false, true, true, {0}, {QuitAlert::draftsUnsaved}, false},
        {"drafts, quit without saving, then work", false, false, false, true, true, {1, 0},
         {QuitAlert::draftsUnsaved, QuitAlert::runningWork}, false},
        {"running work, keep working", false, false, false, false, true, {0}, {QuitAlert::runningWork}, false},
        {"nothing pending", false, false, false, false, false, {}, {}, true},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<QuitAlert> shown;
        std::vector<int> answers = test.answers;
        AppDelegate &delegate = shell->delegate();
        delegate.model = root.get();
        delegate.quit.recording = [&] { return test.recording; };
        delegate.quit.editedDocuments = [&] { return test.editedDocuments; };
        delegate.quit.ask = [&](QuitAlert alert) {
            shown.push_back(alert);
            if (answers.empty())
                return -1;
            const int answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        };
        root->shared().dirtyGovernanceEditors.clear();
        if (test.unsavedEdit)
            root->shared().dirtyGovernanceEditors.insert(QUuid::createUuid());
        // A changed draft that cannot be written: only such a one warns.
        runtime->localStateUnreadable = test.draftsFail;
        runtime->localStateDirty = test.draftsFail;
        runtime->setTurnID(test.running ? std::optional<std::string>("turn-1") : std::nullopt);
        EXPECT_EQ(delegate.shouldTerminate(), test.quits);
        EXPECT_EQ(shown, test.alerts);
        // Only a quit that goes ahead shuts the model down.
        EXPECT_EQ(root->shared().terminating, test.quits);
    }
    EXPECT_GE(claude.closes, 1);
}

TEST(QuitAlertTest, AlertsCarryTheirButtonsWithTheFirstAsDefault)
{
    for (QuitAlert alert : {QuitAlert::recording, QuitAlert::draftsUnsaved, QuitAlert::runningWork}) {
        std::unique_ptr<QMessageBox> box(quitAlertBox(alert));
        const QuitAlertText text = quitAlertText(alert);
        EXPECT_EQ(box->text(), QString::fromUtf8(text.message));
        EXPECT_EQ(box->informativeText(), QString::fromUtf8(text.informative));
        if (text.buttons.empty()) {
            EXPECT_EQ(box->buttons().size(), 1);
            continue;
        }
        ASSERT_EQ(box->buttons().size(), 2);
        EXPECT_EQ(box->defaultButton()->text(), QString::fromUtf8(text.buttons[0]));
    }
    EXPECT_STREQ(quitAlertText(QuitAlert::runningWork).buttons[1], "Quit");
}

// Dialogs are titled, modal and without a maximise button, whether or not
// a window is there to own them.
TEST(DialogsTest, TheAboutBoxAndTheQuitGuardAreModalTitledDialogs)
{
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1.0"));
    AboutBox about;
    std::unique_ptr<QMessageBox> guard(quitAlertBox(QuitAlert::runningWork));
    for (QWidget *dialog : {static_cast<QWidget *>(&about), static_cast<QWidget *>(guard.get())}) {
        SCOPED_TRACE(dialog->metaObject()->className());
        EXPECT_EQ(dialog->windowType(), Qt::Dialog);
        EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
        EXPECT_FALSE(dialog->windowTitle().isEmpty());
    }
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Quorl"));
    QStringList texts;
    for (const QLabel *label : about.findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Quorl")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Version 0.1.0")));
    ASSERT_NE(about.findChild<QLabel *>(QStringLiteral("mark")), nullptr);
    EXPECT_FALSE(about.findChild<QLabel *>(QStringLiteral("mark"))->pixmap().isNull());
}

TEST_F(ApplicationShellTest, AProjectWindowConnectsItsSelectedConversationOnlyOnConversations)
{
    const fs::path project = makeProject("site");
    shell->configureWindows();
    AppModel *session = root->openSession(project);
    ASSERT_TRUE(session);
    const auto runtime = listConversation(*root, "Fix the login flow", project.string());
    session->setSection(WorkspaceSection::planning);
    session->select(runtime->id());
    settle();
    const int before = client.refreshes;
    shell->openWorkspace(ProjectWindowTarget{project.string()});
    settle();
    EXPECT_EQ(client.refreshes, before) << "another section leaves the conversation as it is";
    windowsOf<ProjectWindow>().front()->hide();

    session->setSection(WorkspaceSection::conversations);
    ASSERT_EQ(runtime->connection(), "Not connected");
    shell->openWorkspace(ProjectWindowTarget{project.string()});
    settle();
    // The workspace's conversations page may connect it too.
    EXPECT_GT(client.refreshes, before);
}

TEST(ClosePromptTest, NamesWhatIsStillAtWork)
{
    struct Case {
        int working;
        int running;
        std::string detail;
    };
    const std::string tail = ". Keep the window open to let it finish, or stop the agents and close the project.";
    const Case cases[] = {
        {1, 0, "1 conversation is working" + tail},
        {0, 4, "4 gates or surfaces are running" + tail},
        {2, 1, "2 conversations are working and 1 gate or surface is running" + tail},
    };
    for (const Case &test : cases) {
        const auto prompt = closePrompt({ProjectCloseDecision::Kind::askFirst, test.working, test.running}, "Shop");
        ASSERT_TRUE(prompt);
        EXPECT_EQ(prompt->message, "An agent is still running on Shop.");
        EXPECT_EQ(prompt->detail, test.detail);
    }
    EXPECT_FALSE(closePrompt({}, "Shop"));
}

TEST(ProjectWindowTargetTest, DecodesAPathAndNothingElse)
{
    const auto target = ProjectWindowTarget::decoded(JSONValue::decode(R"({"path":"/home/me/site","x":1})"));
    ASSERT_TRUE(target);
    EXPECT_EQ(target->path, "/home/me/site");
    EXPECT_EQ(target->encoded().encode(), R"({"path":"/home/me/site"})");
    EXPECT_FALSE(ProjectWindowTarget::decoded(JSONValue::decode(R"({})")));
    EXPECT_FALSE(ProjectWindowTarget::decoded(JSONValue::decode(R"({"path":3})")));
}

TEST_F(ApplicationShellTest, AProjectScopedWindowFollowsItsSession)
{
    const fs::path project = makeProject("site");
    const auto make = [](AppModel &, QWidget *parent) { return new QLabel(QStringLiteral("content"), parent); };
    ProjectScoped scoped(*root, project.string(), false, make);
    scoped.show();
    auto *label = qobject_cast<QLabel *>(scoped.content());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QStringLiteral("Its project is not open."));

    AppModel *session = root->openSession(project);
    settle();
    label = qobject_cast<QLabel *>(scoped.content());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QStringLiteral("content"));
    EXPECT_EQ(scoped.session(), session);
    EXPECT_EQ(focusedValuesOf(&scoped).projectSession, session);
    EXPECT_EQ(registry.session(&scoped), session);

    // The content, which holds the session, goes before the session does.
    const QPointer<QLabel> shown = label;
    bool contentWentFirst = false;
    QObject::connect(session, &QObject::destroyed, [&] { contentWentFirst = !shown; });
    root->closeSession(*session);
    EXPECT_TRUE(contentWentFirst);
    settle();
    label = qobject_cast<QLabel *>(scoped.content());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QStringLiteral("Its project is not open."));

    // With opening, a closed project is opened from the window.
    ProjectScoped opening(*root, project.string(), true, make);
    EXPECT_TRUE(qobject_cast<ClosedProject *>(opening.content()));
    opening.show();
    settle();
    EXPECT_TRUE(root->session(project));
    EXPECT_EQ(qobject_cast<QLabel *>(opening.content())->text(), QStringLiteral("content"));
}

// The test screen is smaller than a project window's least size, as a
// 1024 × 600 one is: the window's least size fits it, also once the window
// shows a project again, and the workspace scrolls inside it, so that its
// last tabs and its status bar can still be reached.
TEST_F(ApplicationShellTest, AProjectWindowFitsASmallerScreenAndItsWorkspaceScrollsInsideIt)
{
    const fs::path project = makeProject("small");
    ASSERT_TRUE(root->openSession(project));
    shell->start();
    settle();
    ASSERT_EQ(windowsOf<ProjectWindow>().size(), 1u);
    ProjectWindow *window = windowsOf<ProjectWindow>().front();
    const QRect area = window->screen()->availableGeometry();
    const auto fits = [&] {
        const QSize decorations = window->frameGeometry().size() - window->size();
        return window->minimumWidth() + decorations.width() <= area.width()
               && window->minimumHeight() + decorations.height() <= area.height()
               && area.contains(window->frameGeometry());
    };
    const auto reachable = [&](const char *name) {
        auto *view = window->findChild<WorkspaceView *>();
        auto *scroll = window->findChild<QScrollArea *>(QStringLiteral("windowScroll"));
        auto *part = view ? view->findChild<QWidget *>(QString::fromUtf8(name)) : nullptr;
        if (!view || !scroll || !part || scroll->widget() != view)
            return false;
        EXPECT_GE(view->width(), WorkspaceView::minimumViewSize.width());
        EXPECT_GE(view->height(), WorkspaceView::minimumViewSize.height());
        // Scrolled to its end, the part's far corner is in sight.
        scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        return scroll->viewport()->rect().contains(
            part->mapTo(scroll->viewport(), QPoint(part->width() - 1, part->height() - 1)));
    };
    EXPECT_TRUE(fits());
    EXPECT_TRUE(reachable("workspaceStatusBar"));

    root->closeSession(*root->session(project));
    settle();
    ASSERT_TRUE(root->openSession(project));
    settle();
    ASSERT_TRUE(window->content());
    EXPECT_TRUE(fits()) << "once it shows the project again";
    EXPECT_TRUE(reachable("workspaceStatusBar"));
}

TEST_F(ApplicationShellTest, AMissingFolderHandedOverIsSaidInTheFrontWindowNamingIt)
{
    const std::string gone = (home / "gone").string();
    shell->configureWindows();
    // With no window the launcher opens to say it.
    shell->receive({{}, gone});
    settle();
    ASSERT_EQ(windowsOf<LauncherWindow>().size(), 1u);
    const auto *line = windowsOf<LauncherWindow>().front()->findChild<QLabel *>(QStringLiteral("launcherProblem"));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text(), QString::fromStdString(AppModel::folderMissing(gone)));

    AppModel *session = showProject(makeProject("shop"));
    ASSERT_TRUE(session);
    EXPECT_EQ(session->issue(), std::nullopt);
    shell->receive({{}, gone});
    settle();
    EXPECT_EQ(session->issue(), AppModel::folderMissing(gone));
    EXPECT_EQ(windowsOf<ProjectWindow>().size(), 1u);
}

// The root's issue shows only in the launcher: a link refused while a
// project window was in front was said nowhere the person could see, and
// clicking it seemed to do nothing.
TEST_F(ApplicationShellTest, ALinkRefusedWhileAProjectWindowShowsIsSaidInThatWindow)
{
    shell->start();
    settle();
    AppModel *session = showProject(makeProject("shop"));
    ASSERT_TRUE(session);
    session->setPendingProjectSheet(false);
    ASSERT_EQ(windowsOf<ProjectWindow>().size(), 1u);
    for (const char *link : {"quorl-native-poc://chat/7C9E6679-7425-40DE-944B-E07FC1F90AE7",
             "quorl-native-poc://chat/not-an-id", "https://example.com/"}) {
        SCOPED_TRACE(link);
        session->setIssue(std::nullopt);
        shell->receive({{link}, std::nullopt});
        settle();
        EXPECT_EQ(root->issue(), std::optional<std::string>(QuorlNativeApp::noConversation));
        EXPECT_EQ(session->issue(), std::optional<std::string>(QuorlNativeApp::noConversation));
    }
    EXPECT_TRUE(conversationWindows.empty());
    EXPECT_EQ(windowsOf<ProjectWindow>().size(), 1u);
    EXPECT_TRUE(windowsOf<LauncherWindow>().empty());
}

TEST_F(ApplicationShellTest, TheFirstStartsRefusedLinkIsSaidInTheRestoredProjectWindow)
{
    AppModel *session = root->openSession(makeProject("shop"));
    ASSERT_TRUE(session);
    session->setPendingProjectSheet(false);
    shell->delegate().openURLs({QUrl(QStringLiteral("quorl-native-poc://chat/not-an-id"))});
    shell->start();
    settle();
    ASSERT_EQ(windowsOf<ProjectWindow>().size(), 1u);
    EXPECT_TRUE(windowsOf<LauncherWindow>().empty());
    EXPECT_EQ(session->issue(), std::optional<std::string>(QuorlNativeApp::noConversation));
}

TEST_F(ApplicationShellTest, AProjectWindowForAMissingFolderSaysWhy)
{
    shell->configureWindows();
    shell->openWorkspace(ProjectWindowTarget{(home / "gone").string()});
    settle();
    ASSERT_EQ(windowsOf<ProjectWindow>().size(), 1u);
    auto *placeholder = windowsOf<ProjectWindow>().front()->findChild<ClosedProject *>();
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->issue(), std::optional<std::string>(AppModel::folderMissing(home / "gone")));
    EXPECT_EQ(placeholder->findChild<QLabel *>(QStringLiteral("unavailableTitle"))->text(), QStringLiteral("gone"));
}

// The desktop's scheme, light and still.
class ThreeWindowsScheme final : public SystemColourScheme {
public:
    ColourScheme scheme() const override { return ColourScheme::light; }
};

// Three project windows closed in every order, the last one by the window
// manager's close, and then the quit and the teardown a start runs after
// its event loop: nothing may run after the object it reaches went.
class ThreeWindowsQuitTest : public ApplicationShellTest, public ::testing::WithParamInterface<std::array<int, 3>> {
};

TEST_P(ThreeWindowsQuitTest, ClosingEveryWindowAndQuittingLeavesNothingRunningOnWhatWent)
{
    ThreeWindowsScheme system;
    QSettings defaults(QString::fromStdString((home / "defaults.ini").string()), QSettings::IniFormat);
    Appearance appearance(defaults, system);
    int ended = 0;
    shell->endRun = [&ended] { ++ended; };
    shell->delegate().quit.ask = [](QuitAlert) { return 1; };
    std::vector<QPointer<ProjectWindow>> windows;
    for (const char *name : {"alpha", "beta", "gamma"}) {
        const fs::path project = makeProject(name);
        testing::setUpGit(project, {QStringLiteral("init"), QStringLiteral("-q")});
        AppModel *session = showProject(project);
        ASSERT_TRUE(session);
        for (ProjectWindow *window : windowsOf<ProjectWindow>())
            if (std::find(windows.begin(), windows.end(), window) == windows.end())
                windows.emplace_back(window);
        // What a person passes through in each: the pages, the project
        // manager's launcher, and the appearance both ways.
        for (const WorkspaceSection section : allWorkspaceSections()) {
            session->setSection(section);
            settle();
        }
        session->setSection(WorkspaceSection::home);
        if (auto *launcher = windows.back()->findChild<QAbstractButton *>(QStringLiteral("projectManagerLauncher")))
            launcher->click();
        settle();
        appearance.setChoice(QStringLiteral("dark"));
        settle();
        appearance.setChoice(QStringLiteral("light"));
        settle();
    }
    ASSERT_EQ(windows.size(), 3u);
    // Later starts hand over a vanished, a read-only and a non-git folder.
    const fs::path readOnly = makeFolder("read-only");
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    for (const fs::path &folder : {home / "vanished", readOnly, makeFolder("plain")}) {
        shell->receive({{}, folder.string()});
        settle();
    }
    // Whatever the handovers opened closes first.
    for (ProjectWindow *window : windowsOf<ProjectWindow>())
        if (std::find(windows.begin(), windows.end(), window) == windows.end())
            window->close();
    settle();
    const std::array<int, 3> order = GetParam();
    for (int step = 0; step < 2; ++step) {
        ASSERT_TRUE(windows[order[step]]);
        EXPECT_TRUE(windows[order[step]]->close());
        settle();
    }
    const QPointer<ProjectWindow> last = windows[order[2]];
    ASSERT_TRUE(last && last->windowHandle());
    last->windowHandle()->close();
    settle();
    EXPECT_TRUE(!last || !last->isVisible());
    shell->lastWindowClosed();
    settle();
    EXPECT_EQ(ended, 1);
    fs::permissions(readOnly, fs::perms::owner_all);

    // What the start does once its loop has returned.
    SerialExecutor::finishJobsInFlight(std::chrono::seconds(5));
    finishBackgroundWork(std::chrono::seconds(5));
    std::vector<QPointer<QWidget>> topLevels;
    for (QWidget *window : QApplication::topLevelWidgets())
        topLevels.emplace_back(window);
    for (const QPointer<QWidget> &window : topLevels)
        delete window.data();
    settle();
    shell.reset();
    root.reset();
    settle();
}

INSTANTIATE_TEST_SUITE_P(EveryOrder, ThreeWindowsQuitTest,
                         ::testing::Values(std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 1},
                                           std::array<int, 3>{1, 0, 2}, std::array<int, 3>{1, 2, 0},
                                           std::array<int, 3>{2, 0, 1}, std::array<int, 3>{2, 1, 0}));

} // namespace
} // namespace quorl
