#include "app/app_settings.h"
#include "app/conversations/conversation_runtime.h"
#include "app/desktop_root_fixture.h"
#include "app/model/app_shared.h"
#include "app/project_panel_position.h"
#include "core/processes/background_work.h"
#include "lifecycle/engine/snapshot/lifecycle_overview.h"
#include "record/project_store.h"
#include "shell/tray/project_panel_controller.h"
#include "shell/tray/project_panel_model.h"
#include "shell/tray/project_panel_view.h"
#include "support/run_task.h"
#include "support/user_input.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QThreadPool>
#include <QWindow>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

QCoro::Task<int> countedNeedsYou(std::shared_ptr<ProjectStore> store)
{
    auto reading = LifecycleOverview::needsYouRows(std::move(store));
    const auto rows = co_await std::move(reading);
    co_return int(rows.size());
}

TEST(ProjectPanelDisplays, NamesARepeatedScreenNameByItsOccurrence)
{
    struct Case {
        QStringList screens;
        QStringList names;
    };
    const std::vector<Case> cases{
        {{}, {}},
        {{QStringLiteral("DP-1")}, {QStringLiteral("DP-1")}},
        {{QStringLiteral("Dell"), QStringLiteral("HDMI-1"), QStringLiteral("Dell"), QStringLiteral("Dell")},
         {QStringLiteral("Dell"), QStringLiteral("HDMI-1"), QStringLiteral("Dell 2"), QStringLiteral("Dell 3")}},
    };
    for (const Case &testCase : cases)
        EXPECT_EQ(projectPanelDisplayNames(testCase.screens), testCase.names) << testCase.screens.join(u',').toStdString();
    // A name no screen has falls back to the first screen.
    EXPECT_EQ(projectPanelScreen(std::string("nowhere")), QGuiApplication::screens().front());
    EXPECT_EQ(projectPanelScreen(std::nullopt), QGuiApplication::screens().front());
}

// The count once the gate opens, marked when it has been given.
QCoro::Task<int> gatedCount(std::shared_ptr<ProjectStore> store, std::shared_ptr<bool> gate,
                            std::shared_ptr<bool> counted)
{
    while (!*gate) {
        auto pause = runInBackground(std::function<void()>([] {}));
        co_await std::move(pause);
    }
    auto reading = countedNeedsYou(std::move(store));
    const int count = co_await std::move(reading);
    *counted = true;
    co_return count;
}

class ProjectPanelTest : public ::testing::Test, protected testing::DesktopRootFixture {
protected:
    ~ProjectPanelTest() override
    {
        root->shared().projectPanel.reset();
        root->shutdown();
        settle();
        QThreadPool::globalInstance()->waitForDone();
        settle();
    }

    static void settle()
    {
        for (int turn = 0; turn < 6; ++turn)
            QCoreApplication::processEvents();
    }

    void setPanel(bool show, ProjectPanelPosition position = ProjectPanelPosition::topRight)
    {
        AppSettings settings = root->shared().settings();
        settings.showProjectPanel = show;
        settings.projectPanelPosition = position;
        root->shared().setSettings(std::move(settings));
        settle();
    }

    static QRect expectedFrame(ProjectPanelPosition position, QSize size)
    {
        return projectPanelFrame(position, QSizeF(size), QRectF(QGuiApplication::primaryScreen()->availableGeometry()),
                                 ProjectPanelController::margin)
            .toRect();
    }
};

TEST_F(ProjectPanelTest, RefreshesOnItsTimerAndOnRecordChangesOneAtATime)
{
    const fs::path site = makeProject("site");
    AppModel *session = root->openSession(site);
    ASSERT_TRUE(session);
    testing::runTask(session->recordSettled());
    ASSERT_TRUE(session->record());
    session->setWindowCount(1);
    int reads = 0;
    ProjectPanelModel model(*root, [&reads](std::shared_ptr<ProjectStore> store) {
        ++reads;
        return countedNeedsYou(std::move(store));
    });
    int published = 0;
    QObject::connect(&model, &ObservableModel::willChange, [&published] { ++published; });
    const auto settled = [&] { return testing::waitUntil([&] { return !model.refreshing(); }); };

    model.start();
    EXPECT_TRUE(model.running());
    EXPECT_TRUE(model.refreshing());
    // Asked again while the record is read: dropped, not queued.
    model.refresh();
    hub.post(ProjectStore::didChange, nullptr);
    model.start();
    ASSERT_TRUE(settled());
    EXPECT_EQ(reads, 1);
    ASSERT_EQ(model.state().rows.size(), 1u);
    EXPECT_EQ(model.state().rows[0].path, site.string());
    EXPECT_FALSE(model.state().rows[0].waiting);
    EXPECT_EQ(published, 1);

    struct Trigger {
        const char *what;
        std::function<void()> fire;
        int reads;
    };
    const std::vector<Trigger> triggers{
        {"a second passes", [&] { clock.advance(std::chrono::seconds(1)); }, 1},
        {"the timer fires", [&] { clock.advance(std::chrono::seconds(1)); }, 2},
        {"the record changes", [&] { hub.post(ProjectStore::didChange, nullptr); }, 3},
        {"the timer fires again", [&] { clock.advance(std::chrono::seconds(2)); }, 4},
    };
    for (const Trigger &trigger : triggers) {
        trigger.fire();
        ASSERT_TRUE(settled()) << trigger.what;
        EXPECT_EQ(reads, trigger.reads) << trigger.what;
    }
    // Equal rows publish nothing.
    EXPECT_EQ(published, 1);

    // A new conversation waiting changes the row.
    listConversation(*root, "Asks", site.string())->setNeedsAttention(true);
    clock.advance(std::chrono::seconds(2));
    ASSERT_TRUE(settled());
    EXPECT_EQ(published, 2);
    EXPECT_TRUE(model.state().rows[0].waiting);

    model.stop();
    EXPECT_FALSE(model.running());
    clock.advance(std::chrono::seconds(10));
    hub.post(ProjectStore::didChange, nullptr);
    settle();
    EXPECT_EQ(reads, 5);
}

// A model that goes while a record is counted is not reached when the count
// comes: the sanitizers fail a read of the model after it went.
TEST_F(ProjectPanelTest, AModelGoneWhileARecordIsCountedIsLeftAloneWhenTheCountComes)
{
    AppModel *session = root->openSession(makeProject("site"));
    ASSERT_TRUE(session);
    testing::runTask(session->recordSettled());
    ASSERT_TRUE(session->record());
    session->setWindowCount(1);
    auto gate = std::make_shared<bool>(false);
    auto counted = std::make_shared<bool>(false);
    auto model = std::make_unique<ProjectPanelModel>(*root, [gate, counted](std::shared_ptr<ProjectStore> store) {
        return gatedCount(std::move(store), gate, counted);
    });
    model->refresh();
    ASSERT_TRUE(model->refreshing());
    model.reset();
    *gate = true;
    EXPECT_TRUE(testing::waitUntil([&] { return *counted; }));
}

TEST_F(ProjectPanelTest, TheSettingShowsAPanelThatTakesNoFocusAndFollowsThePosition)
{
    auto controller = std::make_unique<ProjectPanelController>(*root);
    EXPECT_EQ(controller->panel(), nullptr);
    EXPECT_FALSE(controller->model().running());

    setPanel(true);
    ProjectPanelView *panel = controller->panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(testing::waitUntil([&] { return panel->isVisible(); }));
    EXPECT_TRUE(controller->model().running());
    const Qt::WindowFlags flags = panel->windowFlags();
    for (Qt::WindowType flag : {Qt::Tool, Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint,
                                Qt::WindowDoesNotAcceptFocus})
        EXPECT_TRUE(flags.testFlag(flag)) << int(flag);
    EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));
    ASSERT_TRUE(panel->windowHandle());
    EXPECT_TRUE(panel->windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    // The window the person works in keeps the focus when the panel is
    // asked to take it.
    QWidget work;
    work.show();
    work.activateWindow();
    ASSERT_TRUE(testing::waitUntil([&] { return QGuiApplication::focusWindow() == work.windowHandle(); }));
    panel->windowHandle()->requestActivate();
    settle();
    EXPECT_EQ(QGuiApplication::focusWindow(), work.windowHandle());
    work.hide();

    const auto labels = panel->findChildren<QLabel *>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.front()->text(), QStringLiteral("No project open"));
    EXPECT_EQ(panel->width(), ProjectPanelView::panelWidth);
    EXPECT_EQ(panel->geometry(), expectedFrame(ProjectPanelPosition::topRight, panel->size()));

    for (ProjectPanelPosition position :
         {ProjectPanelPosition::bottomLeft, ProjectPanelPosition::topMiddle, ProjectPanelPosition::bottomRight}) {
        setPanel(true, position);
        EXPECT_EQ(panel->geometry(), expectedFrame(position, panel->size())) << rawValue(position);
    }

    // A project opening makes the panel taller; a bottom panel grows upwards.
    const QRect before = panel->geometry();
    AppModel *session = root->openSession(makeProject("site"));
    session->setWindowCount(1);
    clock.advance(ProjectPanelModel::refreshInterval);
    ASSERT_TRUE(testing::waitUntil([&] { return panel->findChildren<ProjectPanelRowButton *>().size() == 1; }));
    ASSERT_TRUE(testing::waitUntil([&] { return panel->height() != before.height(); }));
    EXPECT_EQ(panel->geometry().bottom(), before.bottom());
    // Cut to its rounded shape at its new size, so no corner shows black
    // on a desktop without a compositor.
    const QRegion shape = panel->mask();
    EXPECT_FALSE(shape.contains(QPoint(0, 0)));
    EXPECT_FALSE(shape.contains(QPoint(panel->width() - 1, panel->height() - 1)));
    EXPECT_TRUE(shape.contains(QPoint(panel->width() / 2, panel->height() - 1)));
    EXPECT_EQ(panel->geometry(), expectedFrame(ProjectPanelPosition::bottomRight, panel->size()));

    setPanel(false, ProjectPanelPosition::bottomRight);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(controller->model().running());
    setPanel(true, ProjectPanelPosition::bottomRight);
    EXPECT_EQ(controller->panel(), panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(controller->model().running());
}

// The program's exit deletes every top-level window, the panel among them,
// before the application's shell lets the panel's controller go; a window
// closed with the controller still there goes as well.
TEST_F(ProjectPanelTest, ThePanelGoesOnceWhicheverOfItsWindowAndItsControllerIsTornDownFirst)
{
    for (const bool windowsFirst : {true, false}) {
        SCOPED_TRACE(windowsFirst ? "the windows first" : "the controller first");
        auto controller = std::make_unique<ProjectPanelController>(*root);
        setPanel(true);
        setPanel(false);
        QPointer<ProjectPanelView> panel = controller->panel();
        ASSERT_TRUE(panel);
        if (windowsFirst) {
            std::vector<QPointer<QWidget>> windows;
            for (QWidget *window : QApplication::topLevelWidgets())
                windows.emplace_back(window);
            for (const QPointer<QWidget> &window : windows)
                delete window.data();
            EXPECT_FALSE(panel);
            EXPECT_EQ(controller->panel(), nullptr);
        }
        controller.reset();
        EXPECT_FALSE(panel);
    }
}

TEST_F(ProjectPanelTest, ARowClickBringsItsProjectForward)
{
    const fs::path site = makeProject("site");
    const fs::path asking = makeProject("asking");
    AppModel *siteSession = root->openSession(site);
    AppModel *askingSession = root->openSession(asking);
    siteSession->setWindowCount(1);
    askingSession->setSection(WorkspaceSection::conversations);
    auto question = listConversation(*root, "Asks", asking.string());
    question->setNeedsAttention(true);
    std::vector<fs::path> opened;
    root->shared().openProjectWindow = [&](const fs::path &folder, std::optional<WorkspaceSection>) {
        opened.push_back(folder);
    };
    auto controller = std::make_unique<ProjectPanelController>(*root);
    setPanel(true);
    ProjectPanelView *panel = controller->panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(testing::waitUntil([&] { return panel->findChildren<ProjectPanelRowButton *>().size() == 2; }));
    EXPECT_TRUE(panel->anyWaiting());
    const auto buttons = panel->findChildren<ProjectPanelRowButton *>();
    ProjectPanelRowButton *siteRow = nullptr;
    ProjectPanelRowButton *askingRow = nullptr;
    for (ProjectPanelRowButton *button : buttons)
        (button->row().path == site.string() ? siteRow : askingRow) = button;
    ASSERT_TRUE(siteRow && askingRow);
    EXPECT_EQ(siteRow->toolTip(), QStringLiteral("Show site"));
    EXPECT_EQ(askingRow->accessibleName(), QStringLiteral("asking, needs you"));

    testing::mouseClick(siteRow, Qt::LeftButton);
    EXPECT_EQ(opened, std::vector<fs::path>{site});
    EXPECT_EQ(desktop.activations, 1);

    // The waiting conversation itself comes forward in its project.
    testing::mouseClick(askingRow, Qt::LeftButton);
    EXPECT_EQ(askingSession->selection(), question->id());
    EXPECT_EQ(askingSession->section(), WorkspaceSection::conversations);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened.back(), asking);

    // Waiting on the record, not on a conversation: Home first.
    ProjectPanelState::Row recordWaits{asking.string(), "asking", std::nullopt, true, false, std::nullopt};
    controller->model().open(recordWaits);
    EXPECT_EQ(askingSession->section(), WorkspaceSection::home);
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened.back(), asking);
}

} // namespace
} // namespace quorl
