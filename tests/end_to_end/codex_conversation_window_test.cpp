#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "conversations/conversation_git.h"
#include "conversations/views/composer/composer_editor.h"
#include "conversations/views/composer/conversation_composer.h"
#include "conversations/views/composer/conversation_input_region.h"
#include "conversations/views/conversation_view.h"
#include "conversations/views/transcript/transcript_text_view.h"
#include "conversations/views/transcript/transcript_view.h"
#include "conversations/views/transcript/transcript_viewport.h"
#include "conversations/windows/conversations_toolbar.h"
#include "core/files/resource_folders.h"
#include "core/processes/background_work.h"
#include "platform/desktop/system_activity.h"
#include "platform/views/scene_registry.h"
#include "platform/watching/inotify_file_watching.h"
#include "real_peers/real_peer_fixture.h"
#include "real_peers/scripted_model_service.h"
#include "shell/project_window/project_window.h"
#include "shell/start/application_wiring.h"
#include "shell/start/quorl_native_app.h"
#include "support/git_setup.h"
#include "support/user_input.h"
#include "support/views/conversation_view_fixture.h"
#include "support/wait_until.h"
#include "window_kit/project_window_registry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThreadPool>

#include <fstream>

namespace fs = std::filesystem;

namespace quorl::testing {
namespace {

using namespace std::chrono_literals;

class NoActivity final : public SystemActivity {
public:
    std::unique_ptr<Hold> begin(const std::string &) override { return std::make_unique<Hold>(); }
};

// The program as it starts on a project, its window on the offscreen
// platform, with the real Codex on the search path signed in with made-up
// tokens and pointed at the scripted model service. The person does what
// they would in the window; the real clock runs it.
class CodexConversationWindowTest : public RealPeerTest {
protected:
    void SetUp() override
    {
        const RealPeers &peers = RealPeers::installed();
        if (!peers.codex)
            GTEST_SKIP() << peers.codexMissing;
        const JSONValue scenario = JSONValue::makeObject({{"roles", JSONValue::makeArray({JSONValue::makeObject(
            {{"role", "person"},
             {"match", "What does greet.sh print?"},
             {"turns", JSONValue::makeArray({JSONValue::makeObject(
                           {{"steps", JSONValue::makeArray({JSONValue::makeObject({{"say", "It prints Hi."}})})}})})}})})}});
        service = std::make_unique<ScriptedModelService>(home() / "service", scenario);
        ASSERT_FALSE(service->address().empty());
        std::ofstream(codexHome() / "config.toml")
            << "openai_base_url = \"" << service->address() << "/v1\"\nchatgpt_base_url = \"" << service->address()
            << "/backend-api/\"\ncheck_for_update_on_startup = false\n[analytics]\nenabled = false\n";
        writeMadeUpCodexSignIn();
        setUpGit(project(), {QStringLiteral("init"), QStringLiteral("-q")});
        writeTestFile(project() / ".quorl" / "project.json", R"({"name": "greeter"})");
        writeTestFile(project() / "greet.sh", "#!/bin/sh\necho \"Hi\"\n");

        std::map<std::string, std::string> environment = this->environment();
        environment[AppModel::stateDirectoryVariable] = (home() / "state").string();
        environment["NO_PROXY"] = environment["no_proxy"] = "127.0.0.1,localhost";
        environment["PATH"] = fs::path(*peers.codex).parent_path().string() + ":" + environment["PATH"];
        AgentResources resources;
        resources.development = *ResourceFolders::checkout();
        wiring = std::make_unique<ApplicationWiring>(
            ApplicationWiring::Platform{SystemClock::shared(), activity, watching}, environment, resources,
            std::vector<std::string>{"quorl", "--project", project().string()});
        AppModel &root = wiring->makeRoot();
        shell = std::make_unique<QuorlNativeApp>(root, scenes, windows,
                                                 HostedViewContext{scenes, host.services, git, WorkspacePageMaker()});
        shell->endRun = [] {};
        shell->start();
        settle();
    }

    void TearDown() override
    {
        if (wiring) {
            wiring->root().shared().terminating = true;
            wiring->root().shutdown();
            for (QWidget *window : scenes.windows(QuorlNativeApp::workspaceScene))
                delete window;
            settle();
            QThreadPool::globalInstance()->waitForDone();
            finishBackgroundWork(20s);
            shell.reset();
            wiring.reset();
        }
        service.reset();
    }

    fs::path project() const { return home() / "project"; }

    static void settle()
    {
        for (int turn = 0; turn < 6; ++turn)
            QCoreApplication::processEvents();
    }

    ProjectWindow *projectWindow() const
    {
        for (QWidget *window : scenes.windows(QuorlNativeApp::workspaceScene))
            if (window->isVisible())
                return qobject_cast<ProjectWindow *>(window);
        return nullptr;
    }

    // Chooses an entry of the menu the button pops up.
    static bool chooseFromMenu(QAbstractButton &button, const QString &entry)
    {
        mouseClick(&button, Qt::LeftButton);
        QMenu *menu = nullptr;
        if (!waitUntil([&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) != nullptr; }))
            return false;
        for (QAction *item : menu->actions())
            if (item->text() == entry) {
                item->trigger();
                menu->close();
                return true;
            }
        return false;
    }

    std::unique_ptr<ScriptedModelService> service;
    NoActivity activity;
    InotifyFileWatching watching;
    ManualClock viewClock;
    NotificationHub viewHub;
    ConversationViewFixture host{viewClock, viewHub, LifecycleReading::system()};
    ConversationGit git{SystemClock::shared()};
    SceneRegistry scenes;
    ProjectWindowRegistry windows;
    std::unique_ptr<ApplicationWiring> wiring;
    std::unique_ptr<QuorlNativeApp> shell;
};

// The page bar's New conversation, Codex chosen: the conversation runs on
// the real Codex and its answer shows in the window's transcript.
TEST_F(CodexConversationWindowTest, APersonsNewCodexConversationAnswersAMessage)
{
    ProjectWindow *window = projectWindow();
    ASSERT_TRUE(window);
    AppModel *session = wiring->root().session(project());
    ASSERT_TRUE(session);
    session->navigate(WorkspaceSection::conversations);
    settle();
    auto *toolbar = window->findChild<ConversationsToolbar *>();
    ASSERT_TRUE(toolbar);
    auto *newConversation = toolbar->findChild<QAbstractButton *>(QStringLiteral("newConversation"));
    ASSERT_TRUE(newConversation);
    ASSERT_TRUE(chooseFromMenu(*newConversation, QStringLiteral("Codex")));
    settle();
    const std::shared_ptr<ConversationRuntime> conversation = session->selected();
    ASSERT_TRUE(conversation);
    EXPECT_EQ(conversation->record().provider, Provider::codex);

    ConversationView *view = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (view = window->findChild<ConversationView *>()) != nullptr; }));
    QPlainTextEdit *editor = view->inputRegion().composer().editor().textView();
    keyClicks(editor, QStringLiteral("What does greet.sh print?"));
    settle();
    auto *send = view->findChild<QPushButton *>(QStringLiteral("send"));
    ASSERT_TRUE(send);
    ASSERT_TRUE(waitUntil([&] { return send->isEnabled(); }));
    mouseClick(send, Qt::LeftButton);
    const auto transcript = [&] {
        auto *shown = window->findChild<ConversationView *>();
        return shown ? shown->findChild<TranscriptView *>()->textView().toPlainText() : QString();
    };
    EXPECT_TRUE(waitUntil([&] { return transcript().contains(QStringLiteral("It prints Hi.")); }, 90s))
        << transcript().toStdString() << "\nerror: " << conversation->error().value_or("none");
    EXPECT_EQ(service->failures(), std::vector<std::string>());
    EXPECT_TRUE(waitUntil([&] { return !conversation->busy(); }, 30s));
}

} // namespace
} // namespace quorl::testing
