#include "app/conversations/conversation_runtime.h"
#include "app/project_window_target.h"
#include "conversation_tools_fixture.h"
#include "lifecycle/pages/project_manager_host.h"
#include "lifecycle/views/project_manager_command.h"
#include "lifecycle/views/shown_reload.h"
#include "platform/views/scene_registry.h"

#include <QLabel>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A session's windows with a "project-manager" scene that records the
// targets it is opened for.
class ProjectManagerHostTest : public ConversationToolsTest {
protected:
    void declareProjectManagerWindow()
    {
        scenes.declare({QStringLiteral("project-manager"), QStringLiteral("Project manager"), SceneKind::windowGroup,
                        {}, {}, SceneStyle::standard, [this](const std::optional<WindowValue> &value) {
                            opened.push_back(value->value.value<ProjectWindowTarget>());
                            return new QLabel;
                        }});
    }

    SceneRegistry scenes;
    std::vector<ProjectWindowTarget> opened;
};

TEST_F(ProjectManagerHostTest, OpensTheProjectManagerWindowOnlyAfterTheRequestWasPlaced)
{
    open();
    declareProjectManagerWindow();
    QWidget window;
    ProjectManagerHost::install(&window, *session, &scenes);
    ProjectManagerCommand ask(QStringLiteral("Review"), QStringLiteral("Look at the Epics page."), false, &window);
    ask.click();
    ASSERT_TRUE(session->projectManagerConversation()) << "the request went to the project manager first";
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].path, standardProjectPath(project));

    ProjectManagerSetUp setUp(QStringLiteral("Set up"), SetupPart::tests, false, &window);
    setUp.click();
    EXPECT_EQ(opened.size(), 1u) << "the same project's window is brought forward, not opened again";
    EXPECT_EQ(scenes.windows(QStringLiteral("project-manager")).size(), 1u);
    for (QWidget *made : scenes.windows(QStringLiteral("project-manager")))
        delete made;
}

TEST_F(ProjectManagerHostTest, NoWindowOpensWhenTheRequestCannotBePlacedOrTheSessionIsGone)
{
    open();
    declareProjectManagerWindow();
    QWidget window;
    // The root session has no project: nothing comes back.
    ProjectManagerHost::install(&window, *root, &scenes);
    ProjectManagerSetUp(QStringLiteral("Set up"), std::nullopt, false, &window).click();
    EXPECT_TRUE(opened.empty());

    int asked = 0;
    const ProjectManagerHost::Session placed{[&asked](const auto &) { return ++asked, true; },
                                             [&asked](const auto &) { return ++asked, true; },
                                             [] { return std::optional<fs::path>(); }};
    ProjectManagerHost::action(placed, [this](const ProjectWindowTarget &target) { opened.push_back(target); })
        .run(std::string("Hello"));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(opened.empty()) << "placed, but the session has no project folder";

    auto gone = ProjectManagerHost::of(QPointer<AppModel>());
    EXPECT_FALSE(gone.ask(std::string("Hello")));
    EXPECT_FALSE(gone.askStage(std::nullopt));
    EXPECT_EQ(gone.project(), std::nullopt);
}

TEST_F(ProjectManagerHostTest, WithoutTheProjectManagerSceneTheRequestIsPlacedAndNoWindowOpens)
{
    open();
    QWidget window;
    ProjectManagerHost::install(&window, *session, &scenes);
    ProjectManagerCommand(QStringLiteral("Review"), QStringLiteral("Hello"), false, &window).click();
    EXPECT_TRUE(session->projectManagerConversation());
    EXPECT_TRUE(scenes.windows(QStringLiteral("project-manager")).empty());
}

// A page's reload tied to its widget, over the real session.
class ShownReloadTest : public ConversationToolsTest {
protected:
    std::unique_ptr<ShownReload> tie(QWidget &page)
    {
        return std::make_unique<ShownReload>(
            page, *session, [this] { return session->record(); }, clock, hub, [this]() -> QCoro::Task<void> {
                reads.push_back(session->record().get());
                co_return;
            });
    }
    std::vector<ProjectStore *> reads;
};

TEST_F(ShownReloadTest, ReadsOnlyWhileTheWidgetIsShown)
{
    open();
    QWidget page;
    auto reload = tie(page);
    clock.advance(1min);
    EXPECT_TRUE(reads.empty()) << "nothing is read while hidden";

    page.show();
    ASSERT_EQ(reads.size(), 1u) << "a read at once when shown";
    EXPECT_EQ(reads[0], &store());
    clock.advance(LifecycleReload::period);
    EXPECT_EQ(reads.size(), 2u);

    page.hide();
    EXPECT_FALSE(reload->running());
    clock.advance(1min);
    EXPECT_EQ(reads.size(), 2u) << "stopped on hide";
    page.show();
    EXPECT_EQ(reads.size(), 3u);
}

TEST_F(ShownReloadTest, FollowsTheSessionToItsNewRecord)
{
    open();
    QWidget page;
    auto reload = tie(page);
    page.show();
    ASSERT_EQ(reads.size(), 1u);
    session->setRecord(nullptr);
    session->setRecord(nullptr);
    EXPECT_EQ(reads.size(), 1u) << "asked once the change is done";
    QCoreApplication::processEvents();
    ASSERT_EQ(reads.size(), 2u) << "one read for the burst";
    EXPECT_EQ(reads.back(), nullptr) << "the closed record is no longer read";
}

} // namespace
} // namespace quorl::testing
