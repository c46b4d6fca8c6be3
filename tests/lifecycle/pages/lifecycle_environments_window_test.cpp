#include "app/detached_task.h"
#include "conversation_tools_fixture.h"
#include "core/files/file_access.h"
#include "lifecycle/pages/environments_body.h"
#include "lifecycle/pages/environments_parts.h"
#include "lifecycle/pages/environments_window_model.h"
#include "lifecycle/views/lifecycle_record_issue.h"
#include "lifecycle/views/lifecycle_table.h"
#include "lifecycle/views/project_manager_command.h"
#include "lifecycle/windows/environments/lifecycle_environments_window.h"
#include "platform/views/scene_registry.h"
#include "record/setup/environment.h"
#include "record_builders.h"
#include "shell/project_window/environments_item.h"
#include "shell/project_window/workspace_status_bar.h"
#include "support/main_thread_stretch.h"
#include "support/user_input.h"
#include "support/views/button_pressings.h"
#include "support/views/focus_ring_shown.h"
#include "support/wait_until.h"
#include "widgets/style/focus_ring.h"
#include "widgets/text/lifecycle_fact.h"
#include "widgets/text/themed_label.h"
#include "window_kit/project_scoped.h"

#include <QDateTime>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include <fstream>
#include <functional>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;

class LifecycleEnvironmentsWindowTest : public ConversationToolsTest {
protected:
    void settings(const std::string &json) const
    {
        writeFileAtomically(project / ".quorl" / "project.json", json);
    }
    std::string settingsFile() const { return readWholeFile(project / ".quorl" / "project.json"); }

    std::unique_ptr<LifecycleEnvironmentsWindow> window(AppModel &model)
    {
        auto made = std::make_unique<LifecycleEnvironmentsWindow>(
            model, LifecycleEnvironmentsWindow::Services{clock, hub, &scenes, QTimeZone("Europe/London")});
        made->resize(1000, 700);
        return made;
    }
    std::unique_ptr<LifecycleEnvironmentsWindow> shownWindow()
    {
        if (!session)
            open();
        auto made = window(*session);
        made->show();
        EXPECT_TRUE(waitUntil([&] { return made->view().body() != nullptr; }));
        return made;
    }
    static void click(QWidget &widget)
    {
        testing::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    }
    // Waits until every reload and measurement the window started ended.
    static void settle(LifecycleEnvironmentsWindow &shown)
    {
        EXPECT_TRUE(waitUntil([&] { return !shown.model().reloading() && !shown.model().measuring(); }));
    }

    SceneRegistry scenes;
};

TEST(EnvironmentsPartsTest, FiguresSayWhatTheSnapshotHoldsAndWhatItLacks)
{
    struct Texts {
        const char *title;
        const char *value;
        const char *note;
        bool attention;
    };
    struct Case {
        const char *name;
        EnvironmentsSnapshot snapshot;
        std::vector<Texts> figures;
    };
    EnvironmentsSnapshot full;
    full.count = 3;
    full.disposableKB = 3 * 1'048'576;
    full.averageKB = 1'048'576;
    full.freeSpaceKB = 40 * 1'048'576;
    full.floorGB = 20;
    full.room = EnvironmentRoom{20, "(40 GB − 20 GB) ÷ 1 GB"};
    const std::vector<Case> cases{
        {"everything known",
         full,
         {{"Environments", "3", "room for 20 more", false},
          {"Disposable", "3.0 GB", "1.0 GB each, beyond the repo", false},
          {"Free", "40 GB", "floor 20 GB", false},
          {"Room for", "20 more", "(40 GB − 20 GB) ÷ 1 GB", true}}},
        {"nothing measured, no floor, no free space",
         EnvironmentsSnapshot{},
         {{"Environments", "0", "as many as the disk holds", false},
          {"Disposable", "0 GB", "none measured", false},
          {"Free", "—", "no floor set", false},
          {"Room for", "—", "(free − floor) ÷ average", true}}},
    };
    for (const Case &c : cases) {
        const std::vector<EnvironmentsParts::Figure> figures = EnvironmentsParts::figures(c.snapshot);
        ASSERT_EQ(figures.size(), c.figures.size()) << c.name;
        for (std::size_t box = 0; box < figures.size(); ++box) {
            const Texts &expected = c.figures[box];
            EXPECT_EQ(figures[box].title.toStdString(), expected.title) << c.name;
            EXPECT_EQ(figures[box].value.toStdString(), expected.value) << c.name << ", " << expected.title;
            EXPECT_EQ(figures[box].note.toStdString(), expected.note) << c.name << ", " << expected.title;
            EXPECT_EQ(figures[box].attention, expected.attention) << c.name << ", " << expected.title;
        }
    }
}

TEST(EnvironmentsPartsTest, CommandFactsAreMutedWhenAbsentAndTheProofIsDatedInBritishEnglish)
{
    const QTimeZone london("Europe/London");
    EnvironmentsSnapshot snapshot;
    std::vector<LifecycleFact> facts = EnvironmentsParts::commandFacts(snapshot, london);
    ASSERT_EQ(facts.size(), 3u);
    EXPECT_EQ(facts[0], (LifecycleFact{"Setup", "", std::nullopt, true, true, std::nullopt}));
    EXPECT_EQ(facts[1], (LifecycleFact{"Stop", "", std::nullopt, true, true, std::nullopt}));
    EXPECT_EQ(facts[2], (LifecycleFact{"Proven", "never", std::nullopt, false, true, std::nullopt}));

    snapshot.setup = "scripts/env-up.sh $QUORL_ENV_INDEX";
    snapshot.stop = "scripts/env-down.sh";
    // 14:05 UTC in summer is 15:05 in London.
    snapshot.provenAt = Date(std::chrono::milliseconds(
        QDateTime(QDate(2026, 7, 3), QTime(14, 5), QTimeZone::utc()).toMSecsSinceEpoch()));
    facts = EnvironmentsParts::commandFacts(snapshot, london);
    EXPECT_EQ(facts[0], (LifecycleFact{"Setup", *snapshot.setup, std::nullopt, true, false, std::nullopt}));
    EXPECT_EQ(facts[1], (LifecycleFact{"Stop", *snapshot.stop, std::nullopt, true, false, std::nullopt}));
    EXPECT_EQ(facts[2], (LifecycleFact{"Proven", "3 Jul 15:05", std::nullopt, false, false, std::nullopt}));
}

TEST_F(LifecycleEnvironmentsWindowTest, WithoutAProjectOnlyTheHeadAndTheReasonShowAndProvingDoesNothing)
{
    open();
    auto shown = window(*root);
    shown->show();
    auto *issue = qobject_cast<LifecycleRecordIssue *>(shown->view().content());
    ASSERT_NE(issue, nullptr);
    EXPECT_EQ(issue->text().text(), QStringLiteral("No project is open."));
    ProjectManagerButton *prove = shown->view().proveButton();
    EXPECT_EQ(prove->text(), QStringLiteral("Prove isolation"));
    EXPECT_EQ(prove->toolTip(), QString::fromUtf8(EnvironmentsWindowView::proveHelp));
    prove->click();
    EXPECT_FALSE(shown->model().proving()) << "no engine, no proof";
    settle(*shown);
}

TEST_F(LifecycleEnvironmentsWindowTest, TheContentIsTheFirstCaseThatHolds)
{
    using Content = EnvironmentsWindowState::Content;
    open();
    const std::shared_ptr<ProjectStore> record = session->record();
    ProjectManagerAction ask;
    EnvironmentsWindowModel model(*session, clock, hub, ask);
    struct Case {
        const char *name;
        bool record;
        std::optional<std::string> reason;
        Content content;
        std::string issue;
    };
    const std::vector<Case> cases{
        {"a record that did not open, with the session's reason", false, "The record is locked.",
         Content::recordIssue, "The record is locked."},
        {"a record that did not open, without a reason", false, std::nullopt, Content::loading, ""},
        {"an open record not read yet", true, std::nullopt, Content::loading, ""},
    };
    for (const Case &c : cases) {
        session->setRecord(c.record ? record : nullptr);
        session->setRecordIssue(c.reason);
        const EnvironmentsWindowState state = EnvironmentsWindowState::read(*session, model);
        EXPECT_EQ(state.content, c.content) << c.name;
        EXPECT_EQ(state.issue, c.issue) << c.name;
    }
    runTask(model.reload());
    EXPECT_EQ(EnvironmentsWindowState::read(*session, model).content, Content::snapshot);
    EXPECT_EQ(EnvironmentsWindowState::read(*root, model).content, Content::noProject);
    EXPECT_EQ(EnvironmentsWindowState::read(*root, model).issue, "No project is open.");
}

TEST_F(LifecycleEnvironmentsWindowTest, ARowWithAPageOpensItAndTheCheckoutRowIsMutedAndDoesNothing)
{
    open();
    const Item story = runTask(store().insert(itemRecord("Sign-in screen", Resolution::story)));
    Environment held = environmentRecord(1, (project.parent_path() / "env-1").string());
    held.inUseByKind = EnvironmentUserKind::item;
    held.inUseByID = story.id;
    runTask(store().insert(held));
    auto shown = window(*session);
    shown->show();
    ASSERT_TRUE(waitUntil([&] {
        return shown->view().body() && shown->model().loader().value() && shown->model().loader().value()->count == 1;
    }));
    settle(*shown);
    QApplication::processEvents();
    LifecycleTable *table = shown->view().body()->table();
    ASSERT_EQ(table->madeRows(), 2);
    EXPECT_EQ(table->columns().size(), 9u);

    auto *user = table->row(1)->findChild<QWidget *>(QStringLiteral("inUseBy"));
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->toolTip(), QString::fromStdString(held.path));
    auto *checkoutUser = table->row(0)->findChild<QWidget *>(QStringLiteral("inUseBy"));
    ASSERT_NE(checkoutUser, nullptr);
    EXPECT_EQ(checkoutUser->toolTip(), QString::fromStdString(project.string()));

    session->setSection(WorkspaceSection::conversations);
    click(*table->row(0));
    EXPECT_EQ(session->section(), WorkspaceSection::conversations) << "the checkout has no page";
    click(*table->row(1));
    EXPECT_EQ(session->section(), WorkspaceSection::stories);
}

TEST_F(LifecycleEnvironmentsWindowTest, ClosingTheWindowEndsItsReloads)
{
    auto shown = shownWindow();
    settle(*shown);
    const std::int64_t first = shown->model().loader().generation();
    clock.advance(std::chrono::seconds(5));
    ASSERT_TRUE(waitUntil([&] { return shown->model().loader().generation() > first; })) << "reloads while open";
    settle(*shown);

    shown->close();
    const std::int64_t closed = shown->model().loader().generation();
    for (int beat = 0; beat < 4; ++beat) {
        clock.advance(std::chrono::seconds(5));
        QApplication::processEvents();
    }
    runTask(store().insert(environmentRecord(1, (project.parent_path() / "env-1").string())));
    QApplication::processEvents();
    EXPECT_EQ(shown->model().loader().generation(), closed) << "neither the clock nor a change reloads it";
    EXPECT_FALSE(shown->model().reloading());
}

TEST_F(LifecycleEnvironmentsWindowTest, SaveWritesTheTypedCommandsKeepingWhatAnotherWriterChanged)
{
    settings(R"({"name": "Shop", "quorl": {"setupCommand": "old-up", "diskFloorGB": 20}})");
    auto shown = shownWindow();
    settle(*shown);
    EnvironmentsBody *body = shown->view().body();
    ASSERT_NE(body->editButton(), nullptr);
    EXPECT_EQ(body->editButton()->toolTip(), QStringLiteral("Edit the setup and stop commands"));

    // Cancel after typing writes nothing and shows the stored commands.
    body->editButton()->click();
    ASSERT_TRUE(waitUntil([&] { return body->setupField() != nullptr; }));
    EXPECT_EQ(body->setupField()->text(), QStringLiteral("old-up"));
    EXPECT_EQ(body->stopField()->placeholderText(), QStringLiteral("scripts/env-up.sh $QUORL_ENV_INDEX"));
    testing::keyClicks(body->setupField(), QStringLiteral("-typed"));
    EXPECT_EQ(shown->model().editing()->setupCommand, "old-up-typed");
    const std::string before = settingsFile();
    body->cancelButton()->click();
    ASSERT_TRUE(waitUntil([&] { return body->editButton() != nullptr; }));
    EXPECT_EQ(settingsFile(), before);
    auto *facts = body->findChild<QWidget *>(QStringLiteral("facts"));
    ASSERT_NE(facts, nullptr);
    const QList<QLabel *> values = facts->findChildren<QLabel *>(QStringLiteral("value"));
    ASSERT_FALSE(values.isEmpty());
    EXPECT_EQ(values.front()->text(), QStringLiteral("old-up"));

    // Edit, another writer changes the file, then the person types and saves.
    body->editButton()->click();
    ASSERT_TRUE(waitUntil([&] { return body->setupField() != nullptr; }));
    settings(R"({"name": "Tea shop", "quorl": {"setupCommand": "old-up", "diskFloorGB": 30}})");
    body->setupField()->clear();
    testing::keyClicks(body->setupField(), QStringLiteral("scripts/env-up.sh $QUORL_ENV_INDEX"));
    testing::keyClicks(body->stopField(), QStringLiteral("scripts/env-down.sh"));
    QApplication::processEvents();
    EXPECT_EQ(body->setupField()->text(), QStringLiteral("scripts/env-up.sh $QUORL_ENV_INDEX"))
        << "what is typed stays while the model follows";
    body->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !shown->model().editing() && body->editButton() != nullptr; }));
    const ProjectQueueSettings saved = ProjectQueueSettings::load(project);
    EXPECT_EQ(saved.diskFloorGB, 30) << settingsFile();
    EXPECT_EQ(saved.setupCommand, "scripts/env-up.sh $QUORL_ENV_INDEX");
    EXPECT_EQ(saved.stopCommand, "scripts/env-down.sh");
    EXPECT_NE(settingsFile().find("\"Tea shop\""), std::string::npos) << settingsFile();
    settle(*shown);
}

// "Edit" puts the editor in place of the commands row and "Cancel" puts the
// row back: the control standing where the pressed one stood takes the
// focus (the setup field, then "Edit"), ringed only where the keyboard had
// pressed it, so the next Tab goes on from there.
TEST_F(LifecycleEnvironmentsWindowTest, EditAndCancelKeepTheFocusAtItsPlaceRingedOnlyWhereTheKeyboardPressedThem)
{
    const FocusRing ring;
    settings(R"({"name": "Shop", "quorl": {"setupCommand": "old-up"}})");
    for (const ButtonPressing &pressing : buttonPressings()) {
        SCOPED_TRACE(pressing.name);
        auto shown = shownWindow();
        settle(*shown);
        QApplication::setActiveWindow(shown.get());
        ASSERT_TRUE(waitForWindowActive(shown.get()));
        EnvironmentsBody *body = shown->view().body();
        const auto pressed = [&](QPushButton *button, const std::function<QWidget *()> &taker) {
            ASSERT_TRUE(button);
            pressButton(*button, pressing);
            ASSERT_TRUE(waitUntil([&] { return taker() != nullptr; }));
            QApplication::processEvents();
            EXPECT_EQ(QApplication::focusWidget(), taker());
            EXPECT_EQ(ring.ringed() == taker(), pressing.ringed);
            EXPECT_EQ(testing::paintsFocusRing(*taker()), pressing.ringed);
        };
        pressed(body->editButton(), [body] { return body->setupField(); });
        pressed(body->cancelButton(), [body] { return body->editButton(); });
        settle(*shown);
    }
}

TEST_F(LifecycleEnvironmentsWindowTest, MeasuringALargeFolderNeverHoldsTheMainThread)
{
    open();
    // Many small files make du work for a while.
    const fs::path folder = fs::path(temporary.path().toStdString()) / "env-1";
    for (int branch = 0; branch < 40; ++branch) {
        const fs::path part = folder / ("part-" + std::to_string(branch));
        fs::create_directories(part);
        for (int leaf = 0; leaf < 150; ++leaf)
            std::ofstream(part / ("file-" + std::to_string(leaf))) << std::string(std::size_t(2048), 'x');
    }
    runTask(store().insert(environmentRecord(1, folder.string())));
    // The window is drawn and its first measurement has recorded the size
    // before the watch starts, so what is timed is the window measuring
    // (the engine's answer to a record change is no part of it).
    auto shown = shownWindow();
    settle(*shown);
    ASSERT_TRUE(shown->model().disk());
    // Opening the project refreshes its setup and writes the agents'
    // knowledge files, which is no work of this window.
    ASSERT_TRUE(waitUntil([&] { return !session->projectSetupTask.isActive(); }));

    testing::MainThreadStretchWatch watch;
    startDetached(shown->model().measure());
    ASSERT_TRUE(waitUntil([&] { return !shown->model().measuring(); }));
    const std::chrono::microseconds longest = watch.stop();
    ASSERT_TRUE(shown->model().disk());
    EXPECT_GT(shown->model().disk()->totalKB, 40 * 150 * 2);
    EXPECT_LE(longest.count(), testing::longestMainThreadStretchAllowed().count())
        << "the longest stretch the main thread was held, in microseconds of its own time";
    settle(*shown);
}

TEST_F(LifecycleEnvironmentsWindowTest, HidingTheWindowEndsARunningMeasurementSilently)
{
    open();
    const fs::path folder = fs::path(temporary.path().toStdString()) / "env-1";
    fs::create_directories(folder / "alpha");
    std::ofstream(folder / "alpha" / "data") << std::string(std::size_t(64 * 1024), 'x');
    runTask(store().insert(environmentRecord(1, folder.string())));
    auto shown = window(*session);
    shown->show();
    ASSERT_TRUE(shown->model().measuring());
    shown->hide();
    settle(*shown);
    EXPECT_EQ(shown->model().error(), std::nullopt);
    EXPECT_FALSE(shown->model().disk());
}

TEST_F(LifecycleEnvironmentsWindowTest, TheStatusBarItemOpensTheProjectsWindowOnceAndBringsItForward)
{
    open();
    declareEnvironmentsScene(scenes, *root, {clock, hub});
    WorkspaceStatusBar bar(*session, &scenes, {}, [] { return std::nullopt; });
    bar.environmentsItem()->click();
    const std::vector<QWidget *> first = scenes.windows(QStringLiteral("environments"));
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(first.front()->windowTitle().endsWith(QStringLiteral(" | Environments")))
        << first.front()->windowTitle().toStdString();
    auto *scoped = qobject_cast<ProjectScoped *>(first.front());
    if (!scoped)
        scoped = first.front()->findChild<ProjectScoped *>();
    ASSERT_NE(scoped, nullptr);
    EXPECT_EQ(scoped->session(), session);
    ASSERT_NE(qobject_cast<LifecycleEnvironmentsWindow *>(scoped->content()), nullptr);
    bar.environmentsItem()->click();
    EXPECT_EQ(scenes.windows(QStringLiteral("environments")), first) << "the same window comes forward";
    auto *shown = qobject_cast<LifecycleEnvironmentsWindow *>(scoped->content());
    settle(*shown);
    for (QWidget *opened : scenes.windows(QStringLiteral("environments")))
        delete opened;
}

} // namespace
} // namespace quorl::testing
