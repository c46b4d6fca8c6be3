#include "app/app_model_fixture.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "conversations/views/conversation_view.h"
#include "conversations/windows/conversation_scene.h"
#include "conversations/windows/conversation_sidebar.h"
#include "conversations/windows/conversation_window_view.h"
#include "core/conversations/conversation_repository.h"
#include "core/json/state_json.h"
#include "platform/views/scene_registry.h"
#include "platform/views/window_fitting.h"
#include "shell/menus/quorl_menu_bars.h"
#include "support/views/opened_size.h"
#include "support/views/conversation_view_fixture.h"
#include "support/views/view_fixture.h"
#include "widgets/text/text_find_bar.h"
#include "window_kit/unavailable_content.h"
#include "window_kit/window_trail.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QThreadPool>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

class ConversationWindowTest : public ::testing::Test, protected testing::AppModelFixture {
protected:
    struct Built {
        QUuid conversation;
        AppModel *model;
        bool preview;
        std::optional<ConversationInspectorTab> inspector;
        TranscriptViewport *viewport;
    };

    ConversationWindowTest()
    {
        project = makeProject("site");
        workflow = makeProject("shop");
        Conversation record = Conversation::create(Provider::claude, project.string(), clock.now());
        record.title = "Fix the login flow";
        ConversationRepository(state / "quorl.sqlite").save(record);
        plain = record;
        Conversation role = Conversation::create(Provider::claude, makeProject("shop-worktree").string(), clock.now());
        role.title = "Build the cart";
        role.workflowProject = workflow.string();
        ConversationRepository(state / "quorl.sqlite").save(role);
        worktree = role;
        root = makeRoot(false);
        declareConversationScene(
            scenes, *root,
            [this](AppModel &model, const std::shared_ptr<ConversationRuntime> &runtime, bool preview,
                   std::optional<ConversationInspectorTab> inspector, TranscriptViewport &viewport, QWidget *parent) {
                built.push_back({runtime->id(), &model, preview, inspector, &viewport});
                return new QLabel(QStringLiteral("view"), parent);
            },
            [this](const std::string &line) { logged.push_back(line); });
    }

    ~ConversationWindowTest() override
    {
        for (QWidget *window : scenes.windows(QStringLiteral("conversation")))
            delete window;
    }

    ConversationWindow *open(const QUuid &id, bool preview,
                             std::optional<ConversationInspectorTab> inspector = std::nullopt)
    {
        QWidget *window =
            scenes.open(QStringLiteral("conversation"), windowValue(ConversationWindowTarget{id, preview, inspector}));
        return window ? window->findChild<ConversationWindow *>() : nullptr;
    }

    fs::path project;
    fs::path workflow;
    Conversation plain;
    Conversation worktree;
    std::unique_ptr<AppModel> root;
    // Windows open fitted to the test screen, as the program's do.
    WindowFitting fitting;
    SceneRegistry scenes;
    std::vector<Built> built;
    std::vector<std::string> logged;
};

TEST_F(ConversationWindowTest, OneWindowPerConversationAndSampleFlagKeepingItsFirstTab)
{
    ConversationWindow *first = open(plain.id, false, ConversationInspectorTab::files);
    ASSERT_TRUE(first);
    EXPECT_EQ(open(plain.id, false, ConversationInspectorTab::details), first);
    ConversationWindow *sample = open(plain.id, true);
    ASSERT_TRUE(sample);
    EXPECT_NE(sample, first);
    EXPECT_EQ(scenes.windows(QStringLiteral("conversation")).size(), 2u);
    ASSERT_EQ(built.size(), 2u);
    EXPECT_EQ(built[0].inspector, ConversationInspectorTab::files);
    EXPECT_FALSE(built[0].preview);
    // The sample's view is told it is one, so it calls no provider.
    EXPECT_TRUE(built[1].preview);
    EXPECT_NE(built[0].viewport, built[1].viewport);
    EXPECT_EQ(built[0].viewport, &first->viewport());

    EXPECT_EQ(first->window()->windowTitle(), QStringLiteral("site | Conversations | Fix the login flow"));
    EXPECT_EQ(first->window()->minimumSize(), testing::openedSize(*first->window(), QSize(750, 600)));
    EXPECT_EQ(first->window()->size(), testing::openedSize(*first->window(), QSize(1100, 820)));
    EXPECT_FALSE(first->findChild<QWidget *>(QStringLiteral("sampleBanner")));
    EXPECT_EQ(logged, std::vector<std::string>{"Conversation window opened: " + uppercaseUUID(plain.id)});

    EXPECT_EQ(sample->window()->windowTitle(), QStringLiteral("Fix the login flow"));
    const auto *banner = sample->findChild<QLabel *>(QStringLiteral("sampleBannerText"));
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->text(), QStringLiteral("Sample content · shared with the conversation gallery · no provider calls"));

    // A window closed and opened again has a viewport of its own.
    delete first->window();
    ConversationWindow *again = open(plain.id, false);
    ASSERT_EQ(built.size(), 3u);
    EXPECT_EQ(built[2].viewport, &again->viewport());
    EXPECT_EQ(logged.size(), 2u);
}

TEST_F(ConversationWindowTest, TheWindowHoldsTheSessionOfTheWorkflowProjectAndFollowsTheTitle)
{
    ConversationWindow *window = open(worktree.id, false);
    ASSERT_TRUE(window);
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(built[0].model, root->session(workflow));
    EXPECT_EQ(window->window()->windowTitle(), QStringLiteral("shop | Conversations | Build the cart"));
    root->session(workflow)->rename(*root->runtime(worktree.id), "Build the basket");
    QCoreApplication::processEvents();
    EXPECT_EQ(window->window()->windowTitle(), QStringLiteral("shop | Conversations | Build the basket"));
}

TEST_F(ConversationWindowTest, AConversationNoLongerStoredShowsThePlaceholder)
{
    QWidget *window = scenes.open(QStringLiteral("conversation"),
                                  windowValue(ConversationWindowTarget{QUuid::createUuid(), false, std::nullopt}));
    ASSERT_TRUE(qobject_cast<UnavailableContent *>(window));
    EXPECT_EQ(window->findChild<QLabel *>(QStringLiteral("unavailableTitle"))->text(),
              QStringLiteral("Conversation unavailable"));
    EXPECT_EQ(window->findChild<QLabel *>(QStringLiteral("unavailableDescription"))->text(),
              QStringLiteral("This conversation is no longer in Quorl’s storage."));
    EXPECT_TRUE(built.empty());
    EXPECT_TRUE(logged.empty());
}

TEST_F(ConversationWindowTest, AWindowWhoseProjectClosesOpensItAgainInPlace)
{
    ConversationWindow *window = open(plain.id, false);
    ASSERT_TRUE(window);
    QWidget *frame = window->window();
    frame->show();
    AppModel *session = root->session(project);
    ASSERT_TRUE(session);
    root->closeSession(*session);
    for (int turn = 0; turn < 6; ++turn)
        QCoreApplication::processEvents();
    // The placeholder opened the project again, and the conversation is back.
    EXPECT_TRUE(root->session(project));
    EXPECT_TRUE(frame->findChild<ConversationWindow *>());
    EXPECT_EQ(built.size(), 2u);
}

TEST_F(ConversationWindowTest, OpenInWindowFromTheListTwiceGivesOneWindow)
{
    AppModel *session = root->openSession(project);
    ASSERT_TRUE(session);
    ConversationSidebar sidebar(*session, session->conversationNavigation, scenes, clock);
    for (int time = 0; time < 2; ++time) {
        QMenu *menu = sidebar.contextMenu(session->runtime(plain.id));
        for (QAction *action : menu->actions())
            if (action->text() == QStringLiteral("Open in window"))
                action->trigger();
        delete menu;
    }
    EXPECT_EQ(scenes.windows(QStringLiteral("conversation")).size(), 1u);
    EXPECT_EQ(built.size(), 1u);
    EXPECT_FALSE(built[0].preview);
}

} // namespace
} // namespace quorl

namespace quorl {
namespace {

// The windows as the application builds them: the real conversation view.
class ConversationWindowViewTest : public ::testing::Test, protected testing::AppModelFixture {
protected:
    ConversationWindowViewTest()
    {
        project = makeProject("site");
        Conversation record = Conversation::create(Provider::claude, project.string(), clock.now());
        record.title = "Fix the login flow";
        record.role = ConversationRole::developer;
        record.subject = AgentToolSubject{"story", "2C5E7A10-4B3D-4E8F-9A1B-0C2D3E4F5A6B"};
        ConversationRepository(state / "quorl.sqlite").save(record);
        conversation = record;
        root = makeRoot(false);
        host.services.scenes = &scenes;
        declareConversationScene(scenes, *root, conversationWindowView(host.services),
                                 [](const std::string &) {});
    }

    ~ConversationWindowViewTest() override
    {
        for (QWidget *window : scenes.windows(QStringLiteral("conversation")))
            delete window;
        // The views' settings menus read the defaults in the background;
        // their answers land before the model goes.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }

    ConversationView *viewOf(ConversationWindow *window) { return window->findChild<ConversationView *>(); }

    std::filesystem::path project;
    Conversation conversation;
    std::unique_ptr<AppModel> root;
    testing::ConversationViewFixture host{clock, hub, LifecycleReading{nullptr, QTimeZone("Europe/London"), "/home"}};
    SceneRegistry scenes;
};

TEST_F(ConversationWindowViewTest, TheWindowsViewIsDetachedOverItsViewportAndASampleStaysASample)
{
    auto *window = scenes.open(QStringLiteral("conversation"),
                               windowValue(ConversationWindowTarget{conversation.id, false, std::nullopt}))
                       ->findChild<ConversationWindow *>();
    ASSERT_TRUE(window);
    ConversationView *view = viewOf(window);
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->options().preview);
    EXPECT_TRUE(view->options().detached);
    EXPECT_TRUE(view->options().ownWindow);
    EXPECT_EQ(view->options().windowViewport, &window->viewport());
    ASSERT_TRUE(view->headerInputs().trail);
    EXPECT_EQ(qobject_cast<WindowTrail *>(view->headerInputs().trail.data())->place(),
              WindowPlace(WorkspaceSection::conversations, std::string("Fix the login flow")));
    // A detached view offers no pop-out of its own.
    EXPECT_FALSE(view->headerInputs().popOut);

    auto *sample = scenes.open(QStringLiteral("conversation"),
                               windowValue(ConversationWindowTarget{conversation.id, true, std::nullopt}))
                       ->findChild<ConversationWindow *>();
    ASSERT_TRUE(sample);
    EXPECT_TRUE(viewOf(sample)->options().preview);
    EXPECT_FALSE(viewOf(sample)->headerInputs().trail);
    EXPECT_TRUE(sample->findChild<QWidget *>(QStringLiteral("sampleBanner")));
}

// Ctrl+F's item, as the menu bar reads it from the window in front, opens
// the transcript's find bar.
TEST_F(ConversationWindowViewTest, FindInConversationOpensTheTranscriptsFindBar)
{
    const auto runtime = root->runtime(conversation.id);
    ASSERT_TRUE(runtime);
    runtime->put(testing::ViewFixture::entry("you-1", "You", "Where does the login form post to?"));
    runtime->put(testing::ViewFixture::entry("reply-1", "Assistant", "It posts to /session."));
    clock.advance(ConversationRuntime::publicationDelay);
    QWidget *window = scenes.open(QStringLiteral("conversation"),
                                  windowValue(ConversationWindowTarget{conversation.id, false, std::nullopt}));
    ASSERT_TRUE(window);
    window->resize(900, 700);
    window->show();
    QApplication::setActiveWindow(window);
    for (int turn = 0; turn < 6; ++turn)
        QCoreApplication::processEvents();
    auto *bar = window->findChild<TextFindBar *>();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isOpen());
    const CommandFocus focus = QuorlMenuBars::focusOf(window);
    ASSERT_TRUE(focus.findInTranscript);
    focus.findInTranscript();
    QCoreApplication::processEvents();
    EXPECT_TRUE(bar->isVisible());
}

TEST_F(ConversationWindowViewTest, AViewsOwnPopOutOpensItsSubjectsWindowElseItsOwn)
{
    auto runtime = root->runtime(conversation.id);
    ConversationView view(*root, runtime, host.services, {});
    const auto popOut = view.headerInputs().popOut;
    ASSERT_TRUE(popOut);
    // No work window is declared yet: the conversation's own opens.
    popOut();
    ASSERT_EQ(scenes.windows(QStringLiteral("conversation")).size(), 1u);
    std::vector<QString> work;
    scenes.declare(Scene{QStringLiteral("lifecycle-work"), QString(), SceneKind::windowGroup, {}, {},
                         SceneStyle::standard, [&work](const std::optional<WindowValue> &value) {
                             work.push_back(value->identity);
                             return new QWidget;
                         }});
    popOut();
    EXPECT_EQ(work.size(), 1u);
    for (QWidget *window : scenes.windows(QStringLiteral("lifecycle-work")))
        delete window;
}

} // namespace
} // namespace quorl
