#include "app/app_model_fixture.h"
#include "app/model/app_model.h"
#include "app/project_window_target.h"
#include "lifecycle/engine/record_builders.h"
#include "lifecycle/models/lifecycle_detail_target.h"
#include "lifecycle/models/work_popout_target.h"
#include "lifecycle/pages/surfaces/surface_popout.h"
#include "lifecycle/pages/tests/test_popout.h"
#include "lifecycle/windows/lifecycle_detail_window.h"
#include "lifecycle/windows/surfaces/surface_detail_content.h"
#include "lifecycle/windows/tests/test_window_content.h"
#include "lifecycle/windows/work/work_popout_window.h"
#include "platform/views/scene_registry.h"
#include "platform/views/window_value.h"
#include "record/project_store.h"
#include "record/setup/project_test.h"
#include "record/setup/surface.h"
#include "record/types/epic.h"
#include "registry/registry_library_fixture.h"
#include "registry/windows/pattern_import_window.h"
#include "shell/project_settings/workspace_project_settings.h"
#include "support/run_task.h"
#include "support/user_input.h"
#include "support/views/conversation_view_fixture.h"
#include "support/views/recording_documents.h"
#include "support/wait_until.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace quorl {
namespace {

namespace fs = std::filesystem;

// What a control is called where the person meets it: its name for
// assistive technology, else its object's name.
std::string openingFocusName(QWidget &control)
{
    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(&control);
    const QString name = read ? read->text(QAccessible::Name) : QString();
    return (name.isEmpty() ? control.objectName() : name).toStdString();
}

// Whether every column the control lies in shows it whole.
bool openingFocusInView(QWidget &control)
{
    if (!control.isVisible())
        return false;
    for (QWidget *at = control.parentWidget(); at && !at->isWindow(); at = at->parentWidget())
        if (auto *column = qobject_cast<QAbstractScrollArea *>(at)) {
            const QRect shown = column->viewport()->rect();
            const QRect drawn(control.mapTo(column->viewport(), QPoint(0, 0)), control.size());
            if (!shown.contains(drawn))
                return false;
        }
    return true;
}

// The windows a project's record opens, each through the scene registry as
// the program opens them, for a project with an epic, a test and a surface.
class WindowOpeningFocusTest : public testing::RegistryLibraryTest {
protected:
    void SetUp() override
    {
        RegistryLibraryTest::SetUp();
        if (IsSkipped())
            return;
        shop = app.makeProject("shop");
        root = app.makeRoot(false);
        session = root->openSession(shop);
        ASSERT_TRUE(session);
        store = app.settledRecord(*session);
        ASSERT_TRUE(store);
        checkout = testing::runTask(store->insert(testing::epicRecord("Checkout")));
        paying = testing::runTask(store->insert(ProjectTest("pays by card", "e2e", "npm test",
                                                            std::string("paying works"), TestStatus::approved,
                                                            std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                            std::nullopt)));
        phone = testing::runTask(store->insert(Surface("Test phone", SurfaceKind::phone, "device-1", 1, std::nullopt,
                                                       std::nullopt, false, std::nullopt, std::nullopt)));
        declareWorkPopoutScene(scenes, *root, {&host.services, nullptr});
        LifecycleDetailWindow::Contents contents;
        contents.test = testWindowContent(documents);
        contents.surface = surfaceDetailContent();
        declareLifecycleDetailScene(scenes, *root, contents);
        declarePatternImportScene(scenes, *root, [this] {
            return RegistryReview::Services{*library, clock, hub, &updates, {}};
        });
        declareProjectSettingsScene(scenes, *root, {app.clock, app.hub, nullptr, std::nullopt});
    }

    void TearDown() override
    {
        QThreadPool::globalInstance()->waitForDone();
        for (int turn = 0; turn < 6; ++turn)
            QCoreApplication::processEvents();
        if (root)
            root->shutdown();
        RegistryLibraryTest::TearDown();
    }

    testing::AppModelFixture app;
    fs::path shop;
    std::unique_ptr<AppModel> root;
    AppModel *session = nullptr;
    std::shared_ptr<ProjectStore> store;
    std::optional<Epic> checkout;
    std::optional<ProjectTest> paying;
    std::optional<Surface> phone;
    SceneRegistry scenes;
    testing::RecordingDocuments documents;
    testing::ConversationViewFixture host{app.clock, app.hub, LifecycleReading::system()};
};

// Each window opens with the keyboard on its first control in reading
// order, in sight: its trail's project, from which the person tabs on into
// the window.
TEST_F(WindowOpeningFocusTest, EachWindowOpensWithTheKeyboardOnItsFirstControlInSight)
{
    const std::string project = shop.string();
    WorkPopoutTarget epic;
    epic.project = project;
    epic.epic = checkout->id;
    struct Case {
        const char *name;
        QString scene;
        WindowValue value;
        // The window has drawn what its reads brought.
        std::function<bool(QWidget &)> drawn;
    };
    const Case cases[] = {
        {"an epic", QString::fromLatin1(WorkPopoutWindow::scene), windowValue(epic),
         [](QWidget &window) {
             auto *work = window.findChild<WorkPopoutWindow *>();
             return work && work->epicWindow();
         }},
        {"a test", QStringLiteral("lifecycle-detail"),
         windowValue(LifecycleDetailTarget{project, LifecycleDetailTarget::Kind::test, paying->id, std::nullopt}),
         [](QWidget &window) {
             auto *test = window.findChild<TestPopout *>();
             return test && test->detail();
         }},
        {"a surface", QStringLiteral("lifecycle-detail"),
         windowValue(LifecycleDetailTarget{project, LifecycleDetailTarget::Kind::surface, phone->id, std::nullopt}),
         [](QWidget &window) {
             auto *surface = window.findChild<SurfacePopout *>();
             return surface && surface->detail();
         }},
        {"pattern import", QStringLiteral("pattern-import"), windowValue(ProjectWindowTarget{project}),
         [](QWidget &window) { return window.findChild<QWidget *>(QStringLiteral("registryBrowser")) != nullptr; }},
        {"project settings", QStringLiteral("project-settings"), windowValue(ProjectWindowTarget{project}),
         [](QWidget &window) {
             auto *settings = window.findChild<WorkspaceProjectSettings *>();
             return settings && settings->identity() && !settings->busy();
         }},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        QWidget *window = scenes.open(each.scene, each.value);
        ASSERT_NE(window, nullptr);
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(testing::waitForWindowActive(window));
        ASSERT_TRUE(testing::waitUntil([&] { return each.drawn(*window); }));
        for (int turn = 0; turn < 6; ++turn)
            QCoreApplication::processEvents();
        QWidget *focused = QApplication::focusWidget();
        const bool inside = focused && window->isAncestorOf(focused);
        EXPECT_TRUE(inside) << "the keyboard is on " << (focused ? openingFocusName(*focused) : "nothing");
        if (inside) {
            EXPECT_EQ(openingFocusName(*focused), "shop");
            EXPECT_TRUE(openingFocusInView(*focused)) << openingFocusName(*focused) << " is out of sight";
        }
        delete window;
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
}

} // namespace
} // namespace quorl
