#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "app/recent_projects.h"
#include "lifecycle/engine/actions/record_only_actions.h"
#include "lifecycle/models/item_section_request.h"
#include "lifecycle/pages/planning/item_menu.h"
#include "lifecycle/pages/planning/lifecycle_planning_page.h"
#include "lifecycle/views/lifecycle_table.h"
#include "lifecycle/windows/item/item_brief.h"
#include "lifecycle/windows/item/item_brief_description.h"
#include "lifecycle/windows/item/item_window.h"
#include "platform/theme/contrast.h"
#include "platform/theme/project_palette.h"
#include "record/operations/planning_operations.h"
#include "record/project_store.h"
#include "support/run_task.h"
#include "support/user_input.h"
#include "support/views/view_fixture.h"
#include "support/wait_until.h"
#include "widgets/buttons/more_menu.h"
#include "widgets/layout/heads.h"
#include "widgets/style/focus_ring.h"
#include "widgets/style/reading_tab_order.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace quorl {
namespace {

// An item window over a real record whose page actions are the record's
// own, with no conversation side.
class ItemWindowTest : public testing::ViewFixture {
protected:
    AppModel &model = root();
    QSettings defaults{QString::fromStdString((projectRoot / "defaults.conf").string()), QSettings::IniFormat};
    int closes = 0;

    void SetUp() override { model.pageActions = std::make_shared<RecordOnlyActions>(store); }

    std::unique_ptr<ItemWindow> shown(const QUuid &id)
    {
        auto window = std::make_unique<ItemWindow>(model, store, id,
                                                   ItemWindow::Hooks{[this] { ++closes; }, nullptr, &defaults});
        window->resize(1190, 1037);
        window->show();
        EXPECT_TRUE(testing::waitUntil([&] { return window->detail() || window->error(); }));
        return window;
    }
    Item stored(const QUuid &id) { return *testing::runTask(store->fetch<Item>(id)); }
    void announce() { app.hub.post(ProjectStore::didChange, store.get()); }
};

TEST_F(ItemWindowTest, APriorityChosenHereKeepsAShapeChosenElsewhereSinceTheWindowLoaded)
{
    const Item item = addItem("Login page");
    const auto window = shown(item.id);
    ASSERT_TRUE(window->detail());
    testing::runTask(store->perform([id = item.id](StoreSession &session) {
        return setPlanning(session, id, ItemShape::epic, PrototypeWish::required);
    }));
    window->setPriority(ItemPriority::high);
    ASSERT_TRUE(testing::waitUntil([&] { return stored(item.id).priority == ItemPriority::high; }));
    EXPECT_EQ(stored(item.id).becomes, ItemShape::epic);
    EXPECT_EQ(stored(item.id).prototype, PrototypeWish::required);

    announce();
    ASSERT_TRUE(testing::waitUntil([&] { return window->detail()->priority == ItemPriority::high; }));
    EXPECT_EQ(window->brief()->detail().becomes, ItemShape::epic) << "the brief shows the reloaded item";
}

TEST_F(ItemWindowTest, AnItemGoneFromTheRecordShowsWhyAndOffersNoActions)
{
    const Item item = addItem("Login page");
    const auto window = shown(item.id);
    ASSERT_TRUE(window->findChild<LifecycleParts::MoreMenu *>(QStringLiteral("itemActions")));
    testing::runTask(store->perform([id = item.id](StoreSession &session) {
        session.remove<Item>(id);
        return true;
    }));
    announce();
    ASSERT_TRUE(testing::waitUntil([&] { return window->error().has_value(); }));
    EXPECT_FALSE(window->detail());
    EXPECT_EQ(window->findChild<QLabel *>(QStringLiteral("windowError"))->text().toStdString(), *window->error());
    EXPECT_FALSE(window->findChild<LifecycleParts::MoreMenu *>(QStringLiteral("itemActions")));
    EXPECT_FALSE(window->brief());
}

// The window closed while its item was read: the read ends without
// reaching the window, which the sanitizers would catch.
TEST_F(ItemWindowTest, AWindowClosedWhileItsItemLoadsIsLeftAlone)
{
    const Item item = addItem("Login page");
    auto window = std::make_unique<ItemWindow>(model, store, item.id, ItemWindow::Hooks{{}, nullptr, &defaults});
    auto loading = window->load();
    ASSERT_FALSE(loading.isReady());
    window.reset();
    testing::runTask(std::move(loading));
}

// The head stands on the project's colour: its actions' ellipsis holds
// against it, as the trail beside it does, rather than the kit's grey.
// So is the focus ring on the head's controls, which a shade of the window's
// colour left faint there.
TEST_F(ItemWindowTest, TheActionsButtonAndTheFocusRingAreReadableOnTheProjectColouredHead)
{
    AppModel *session = model.openSession(app.makeProject("shop"));
    ASSERT_TRUE(session && session->project());
    session->pageActions = model.pageActions;
    RecentProject coloured;
    coloured.path = session->project()->string();
    coloured.name = "shop";
    coloured.colorHex = "#2563eb";
    coloured.available = true;
    testing::replaceRecentProjects(model, {coloured});
    ItemWindow window(*session, store, addItem("Login page").id, ItemWindow::Hooks{[] {}, nullptr, &defaults});
    window.show();
    ASSERT_TRUE(testing::waitUntil([&] { return window.detail() || window.error(); }));
    auto *actions = window.findChild<LifecycleParts::MoreMenu *>(QStringLiteral("itemActions"));
    ASSERT_NE(actions, nullptr);
    const QColor header = session->projectPalette().background;
    ASSERT_EQ(header, ProjectPalette(std::string("#2563eb")).background);
    EXPECT_GE(contrastRatio(actions->shownColour(), header), ProjectPalette::textContrast)
        << actions->shownColour().name().toStdString() << " on " << header.name().toStdString();
    auto *head = window.findChild<LifecycleParts::HeadFrame *>();
    ASSERT_NE(head, nullptr);
    const auto controls = [head] {
        std::vector<QWidget *> reached;
        for (QWidget *control : head->findChildren<QWidget *>())
            if ((control->focusPolicy() & Qt::TabFocus) && control->isVisibleTo(head))
                reached.push_back(control);
        return reached;
    };
    // The trail's links come once the window has read where the item stands,
    // which may be after its detail shows.
    EXPECT_TRUE(testing::waitUntil([&] { return controls().size() >= 2; })) << "the trail's links and the actions";
    for (QWidget *control : controls())
        EXPECT_GE(contrastRatio(FocusRing::colourOn(*control), header), ProjectPalette::textContrast)
            << control->accessibleName().toStdString();
}

TEST_F(ItemWindowTest, AResolvedItemHasNoActions)
{
    const auto window = shown(addStory("Checkout").id);
    ASSERT_TRUE(window->detail());
    EXPECT_FALSE(window->findChild<LifecycleParts::MoreMenu *>(QStringLiteral("itemActions")));
}

TEST_F(ItemWindowTest, DeletingClosesTheWindowOnlyOnceTheItemIsGone)
{
    const Item item = addItem("Login page");
    const auto window = shown(item.id);
    const auto confirm = [&] {
        window->askToDelete();
        QMessageBox *box = window->deleteDialog();
        EXPECT_EQ(box->text(), QStringLiteral("Delete \u2018Login page\u2019?"));
        EXPECT_EQ(box->informativeText(), QStringLiteral("It leaves Planning, and its prototypes are cleared away."));
        box->findChild<QPushButton *>(QStringLiteral("confirmDelete"))->click();
    };
    model.pageActions = nullptr;
    confirm();
    ASSERT_TRUE(testing::waitUntil([&] { return window->error().has_value(); }));
    EXPECT_EQ(*window->error(), "No project record is open.");
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(window->brief()) << "the brief stays up with the failure above it";

    model.pageActions = std::make_shared<RecordOnlyActions>(store);
    confirm();
    ASSERT_TRUE(testing::waitUntil([&] { return closes == 1; }));
    EXPECT_EQ(stored(item.id).resolution, Resolution::wontDo) << "a deleted item leaves Planning as won't do";
}

// A window opened for a new item, from the keyboard, is one the person
// goes on with from the keyboard: its brief's first control holds the focus
// once the item is loaded, not nothing, nor the head above it.
TEST_F(ItemWindowTest, ANewItemsWindowOpensWithTheFocusOnItsBriefsFirstControl)
{
    const Item item = addItem("Login page");
    auto window = std::make_unique<ItemWindow>(model, store, item.id,
                                               ItemWindow::Hooks{[this] { ++closes; }, nullptr, &defaults});
    window->resize(1190, 1037);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(testing::waitForWindowActive(window.get()));
    ASSERT_TRUE(testing::waitUntil([&] { return window->brief() && QApplication::focusWidget(); }));
    auto *start = window->brief()->findChild<QPushButton *>(QStringLiteral("nextStepAction"));
    ASSERT_TRUE(start);
    EXPECT_EQ(start->text(), QStringLiteral("Start discussion"));
    EXPECT_EQ(QApplication::focusWidget(), start);
}

// An item window opened from a Planning row takes the keyboard, and once it
// closes and the project's window is in front again the keyboard is back
// on that row, where the person goes on down the list.
TEST_F(ItemWindowTest, ClosingTheWindowLeavesTheFocusOnTheRowThatOpenedIt)
{
    AppModel *session = root().openSession(app.makeProject("shop"));
    ASSERT_TRUE(session);
    testing::runTask(session->recordSettled());
    ASSERT_TRUE(session->record());
    session->pageActions = std::make_shared<RecordOnlyActions>(session->record());
    for (const char *title : {"Login page", "Dark mode"})
        testing::runTask(session->record()->insert(
            Item(title, "", ItemPriority::high, 0, ItemSourceKind::person, 1, std::nullopt, std::nullopt, std::nullopt,
                 std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                 false, PrototypeWish::optional)));
    std::unique_ptr<ItemWindow> opened;
    LifecyclePlanningPage::Services services;
    services.defaults = &defaults;
    services.openDetail = [&](const LifecycleDetailTarget &target) {
        opened = std::make_unique<ItemWindow>(*session, session->record(), target.id,
                                              ItemWindow::Hooks{[] {}, nullptr, &defaults});
        opened->resize(1190, 1037);
        opened->show();
        opened->activateWindow();
    };
    LifecyclePlanningPage page(*session, services);
    page.resize(1180, 820);
    page.show();
    ASSERT_TRUE(testing::waitUntil(
        [&] { return page.loader().value() && page.loader().value()->snapshot->rows.size() == 2; }));
    QApplication::setActiveWindow(&page);
    ASSERT_TRUE(testing::waitForWindowActive(&page));
    QWidget *row = page.table()->row(1);
    ASSERT_TRUE(row);
    row->setFocus(Qt::TabFocusReason);
    testing::keyClick(row, Qt::Key_Return);
    ASSERT_TRUE(opened);
    ASSERT_TRUE(testing::waitForWindowActive(opened.get()));
    ASSERT_TRUE(testing::waitUntil([&] { return opened->brief() && opened->isAncestorOf(QApplication::focusWidget()); }))
        << "the window that opens takes the keyboard";
    // What the person did in the window changes the row, which the page
    // draws anew.
    Item renamed = *testing::runTask(session->record()->fetch<Item>(page.rows()[1].id));
    renamed.title = "Dark theme";
    testing::runTask(session->record()->update(renamed));
    app.hub.post(ProjectStore::didChange, session->record().get());
    ASSERT_TRUE(testing::waitUntil([&] { return !page.rows().empty() && page.rows()[1].title == "Dark theme"; }));
    ASSERT_TRUE(testing::waitUntil([&] { return page.table()->row(1)->accessibleName() == QStringLiteral("Dark theme"); }));
    opened->close();
    // The desktop brings the window behind forward.
    QApplication::setActiveWindow(&page);
    ASSERT_TRUE(testing::waitForWindowActive(&page));
    EXPECT_EQ(QApplication::focusWidget(), page.table()->row(1))
        << "the focus is on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
}

// Each load makes the window's head and the brief's next step anew; the
// control of either that held the focus hands it to its counterpart in the
// new one, so a record change never leaves the keyboard on nothing.
TEST_F(ItemWindowTest, AReloadKeepsTheFocusOnTheControlThatHeldIt)
{
    const Item item = addItem("Login page");
    const auto window = shown(item.id);
    window->activateWindow();
    ASSERT_TRUE(testing::waitForWindowActive(window.get()));
    const struct {
        const char *name;
        std::function<QWidget *()> control;
    } cases[] = {
        {"the head's actions", [&]() -> QWidget * {
             return window->findChild<LifecycleParts::MoreMenu *>(QStringLiteral("itemActions"));
         }},
        {"the next step's action", [&]() -> QWidget * {
             return window->brief()->findChild<QPushButton *>(QStringLiteral("nextStepAction"));
         }},
        {"the settings' priority", [&]() -> QWidget * {
             return window->brief()->findChild<QWidget *>(QStringLiteral("priorityChoice"));
         }},
    };
    for (const auto &each : cases) {
        QWidget *before = each.control();
        ASSERT_TRUE(before) << each.name;
        before->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), before) << each.name;
        const QPointer<QWidget> old(before);
        announce();
        ASSERT_TRUE(testing::waitUntil([&] { return !old || each.control() != old; }))
            << each.name << " is made anew by the reload";
        EXPECT_EQ(QApplication::focusWidget(), each.control()) << each.name;
    }
}

// The column of sections scrolls under the brief's controls and is no
// stop of its own, which would show no focus and do nothing with the keys:
// Tab goes from the next step's action to the first section's header, and
// on through every section's controls without resting on the column.
TEST_F(ItemWindowTest, TabGoesFromTheNextStepIntoTheSectionsWithoutStoppingOnTheirColumn)
{
    const ReadingTabOrder readingOrder;
    const FocusRing ring;
    const Item item = addItem("Login page");
    const auto window = shown(item.id);
    window->activateWindow();
    ASSERT_TRUE(testing::waitForWindowActive(window.get()));
    ItemBrief &brief = *window->brief();
    QScrollArea &column = brief.column();
    auto *start = brief.findChild<QPushButton *>(QStringLiteral("nextStepAction"));
    QWidget *settings = brief.findChild<QWidget *>(QString::fromUtf8(rawValue(ItemSection::settings)))
                            ->findChild<QWidget *>(QStringLiteral("sectionHeader"));
    ASSERT_TRUE(start && settings);
    start->setFocus(Qt::TabFocusReason);
    testing::keyClick(start, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), settings) << "the Settings header follows Start discussion";
    testing::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), start) << "and Shift+Tab goes back to it";

    std::vector<QWidget *> stops;
    for (int press = 0; press < 40 && QApplication::focusWidget(); ++press) {
        testing::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (!column.isAncestorOf(QApplication::focusWidget()) && QApplication::focusWidget() != &column)
            break;
        stops.push_back(QApplication::focusWidget());
    }
    EXPECT_EQ(std::count(stops.begin(), stops.end(), &column), 0) << "the column took a stop of its own";
    EXPECT_EQ(std::count(stops.begin(), stops.end(), brief.findChild<QWidget *>(QStringLiteral("priorityChoice"))), 1)
        << "the controls inside it stay reachable";
}

// Every action of the brief disables it while it runs, which takes the
// focus from the control that sent it. Once the action has ended, and again
// once the reload it brings has drawn the brief anew, the keyboard stands
// on that control, or on its counterpart in the new copy, and Tab goes on
// from there rather than from the window's first control.
TEST_F(ItemWindowTest, AfterAnActionTheKeyboardStandsWhereItActed)
{
    const ReadingTabOrder readingOrder;
    const FocusRing ring;
    const Item item = addItem("Login page");
    const auto window = shown(item.id);
    window->activateWindow();
    ASSERT_TRUE(testing::waitForWindowActive(window.get()));
    ItemBrief &brief = *window->brief();
    const auto named = [&](const char *name) { return brief.findChild<QWidget *>(QString::fromUtf8(name)); };
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        testing::keyClick(QApplication::focusWidget(), key, modifiers);
    };
    const struct {
        const char *name;
        const char *control;
        std::function<void()> act;
        const char *after;
        const char *next;
    } cases[] = {
        {"a priority chosen with an arrow key", "priorityChoice", [&] { press(Qt::Key_Right); }, "priorityChoice",
         "becomesChoice"},
        {"Start discussion, which fails here", "nextStepAction", [&] { press(Qt::Key_Space); }, "nextStepAction",
         nullptr},
        {"the description saved with Ctrl+S", "editDescription",
         [&] {
             press(Qt::Key_Space);
             ASSERT_EQ(QApplication::focusWidget(), named("descriptionEditor"));
             ASSERT_TRUE(testing::waitUntil([&] { return named("descriptionEditor")->isVisible(); }));
             testing::keyClicks(QApplication::focusWidget(), QStringLiteral("Sign-ins fail on phones."));
             press(Qt::Key_S, Qt::ControlModifier);
         },
         "editDescription", nullptr},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        QWidget *control = named(each.control);
        ASSERT_TRUE(control);
        control->setFocus(Qt::TabFocusReason);
        each.act();
        ASSERT_TRUE(testing::waitUntil([&] { return !brief.runner().sending(); }));
        EXPECT_EQ(QApplication::focusWidget(), named(each.after)) << "once the action has ended";
        // Every reload makes the settings anew.
        const QPointer<QWidget> grid(named("settingsGrid"));
        announce();
        ASSERT_TRUE(testing::waitUntil([&] { return named("settingsGrid") != grid; }));
        EXPECT_EQ(QApplication::focusWidget(), named(each.after)) << "once the reload has drawn it anew";
        if (each.next) {
            press(Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), named(each.next)) << "Tab goes on from there";
        }
    }
    EXPECT_EQ(stored(item.id).priority, ItemPriority::high);
    EXPECT_EQ(stored(item.id).body, "Sign-ins fail on phones.");
}

} // namespace
} // namespace quorl
