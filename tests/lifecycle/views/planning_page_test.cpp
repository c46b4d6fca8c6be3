#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "core/rpc/agent_tool_subject.h"
#include "conversations/recording_actions.h"
#include "lifecycle/models/item_section_request.h"
#include "lifecycle/pages/planning/item_menu.h"
#include "lifecycle/pages/planning/lifecycle_planning_page.h"
#include "lifecycle/pages/planning/new_item_popup.h"
#include "lifecycle/pages/planning/planning_table_cells.h"
#include "lifecycle/views/lifecycle_table.h"
#include "record/project_store.h"
#include "record/sql_value.h"
#include "support/user_input.h"
#include "support/views/popover_under_button.h"
#include "support/views/view_fixture.h"
#include "support/wait_until.h"
#include "widgets/text/elided_label.h"
#include "workspace_kit/page_bar_face.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

using Grouping = LifecyclePlanningPage::Grouping;

class PlanningPageTest : public ViewFixture {
protected:
    void SetUp() override
    {
        session = root().openSession(app.makeProject("shop"));
        ASSERT_TRUE(session);
        runTask(session->recordSettled());
        ASSERT_TRUE(session->record());
        session->pageActions = acting;
    }
    void TearDown() override
    {
        WorkRoute::shared().setItem(std::nullopt);
        WorkRoute::shared().setItemSection(std::nullopt);
        ItemSectionRequest::shared().setRequest(std::nullopt);
    }

    ProjectStore &record() const { return *session->record(); }
    Item item(const std::string &title, ItemPriority priority = ItemPriority::normal, std::int64_t rank = 0,
              ItemSourceKind source = ItemSourceKind::person)
    {
        return runTask(record().insert(Item(title, "", priority, rank, source, 1, std::nullopt, std::nullopt,
                                            std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                            std::nullopt, std::nullopt, std::nullopt, false, PrototypeWish::optional)));
    }
    Item fetched(const QUuid &id) { return *runTask(record().fetch<Item>(id)); }
    // The item's planner, whose first turn failed to start with `cause`.
    std::shared_ptr<ConversationRuntime> failedPlanner(const Item &about, const std::string &cause)
    {
        std::shared_ptr<ConversationRuntime> planner = session->createRoleConversation(
            ConversationRole::planner, AgentToolSubject{"item", storedUUID(about.id)}, *session->project(), about.title);
        if (planner) {
            planner->unansweredOpening = DispatchRequest("Discuss the " + about.title + ".", QuorlMessage{});
            planner->setError(cause);
        }
        return planner;
    }

    std::unique_ptr<LifecyclePlanningPage> shownPage(QSettings *defaults = nullptr)
    {
        LifecyclePlanningPage::Services services;
        services.defaults = defaults;
        services.openDetail = [this](const LifecycleDetailTarget &target) { opened.push_back(target); };
        auto page = std::make_unique<LifecyclePlanningPage>(*session, services);
        page->resize(1180, 820);
        page->show();
        EXPECT_TRUE(waitUntil([&] { return page->loader().value().has_value(); }))
            << page->loader().issue().value_or("no issue");
        return page;
    }
    bool rowsAre(LifecyclePlanningPage &page, std::size_t count)
    {
        return waitUntil([&] { return page.loader().value() && page.loader().value()->snapshot->rows.size() == count; });
    }
    static std::vector<std::string> titles(const std::vector<PlanningRow> &rows)
    {
        std::vector<std::string> found;
        for (const PlanningRow &row : rows)
            found.push_back(row.title);
        return found;
    }

    AppModel *session = nullptr;
    std::shared_ptr<RecordingActions> acting = std::make_shared<RecordingActions>();
    std::vector<LifecycleDetailTarget> opened;
};

TEST_F(PlanningPageTest, SearchAndSourceKeepTheRowsThatPassBoth)
{
    item("Login page");
    item("Fix LOGIN timeout", ItemPriority::normal, 1, ItemSourceKind::errors);
    item("Dark mode", ItemPriority::normal, 2);
    auto page = shownPage();
    ASSERT_TRUE(rowsAre(*page, 3));
    struct Case {
        const char *name;
        QString search;
        std::optional<QString> source;
        std::vector<std::string> rows;
        QString caption;
    };
    const Case cases[] = {
        {"spaces alone", QStringLiteral("   "), std::nullopt, {"Login page", "Fix LOGIN timeout", "Dark mode"},
         QStringLiteral("3 items · by priority")},
        {"a word with spaces around", QStringLiteral("  login "), std::nullopt, {"Login page", "Fix LOGIN timeout"},
         QStringLiteral("2 items · by priority")},
        {"the person's own", QString(), QStringLiteral("You"), {"Login page", "Dark mode"},
         QStringLiteral("2 items · by priority")},
        {"both", QStringLiteral("login"), QStringLiteral("You"), {"Login page"}, QStringLiteral("1 item · by priority")},
        {"nothing left", QStringLiteral("login"), QStringLiteral("Logs"), {}, QStringLiteral("0 items · by priority")},
        {"a label of no source", QString(), QStringLiteral("Nobody"), {}, QStringLiteral("0 items · by priority")},
    };
    for (const Case &c : cases) {
        page->setSearch(c.search);
        page->setSource(c.source);
        EXPECT_EQ(titles(page->rows()), c.rows) << c.name;
        EXPECT_EQ(page->caption(), c.caption) << c.name;
    }
}

TEST_F(PlanningPageTest, GroupingsOrderTheRowsAndTitleTheirGroups)
{
    item("Low one", ItemPriority::low, 0, ItemSourceKind::feedback);
    item("High one", ItemPriority::high, 0, ItemSourceKind::person);
    item("Unsorted one", ItemPriority::unsorted, 0, ItemSourceKind::errors);
    Item signedOff = item("Signed off", ItemPriority::high, 1, ItemSourceKind::person);
    signedOff.outcome = ItemShape::story;
    signedOff.outcomeName = "Signed off";
    signedOff.outcomeProposedAt = now;
    runTask(record().update(signedOff));
    auto page = shownPage();
    ASSERT_TRUE(rowsAre(*page, 4));
    struct Case {
        Grouping grouping;
        std::vector<std::string> rows;
        QString caption;
    };
    const Case cases[] = {
        {Grouping::none, {"Unsorted one", "High one", "Signed off", "Low one"}, QStringLiteral("4 items · by priority")},
        {Grouping::priority, {"Unsorted one", "High one", "Signed off", "Low one"},
         QStringLiteral("4 items · by priority")},
        {Grouping::source, {"Unsorted one", "Low one", "High one", "Signed off"}, QStringLiteral("4 items · by source")},
        {Grouping::stage, {"Unsorted one", "High one", "Low one", "Signed off"}, QStringLiteral("4 items · by stage")},
    };
    for (const Case &c : cases) {
        page->setGrouping(c.grouping);
        EXPECT_EQ(titles(page->rows()), c.rows) << LifecyclePlanningPage::rawValue(c.grouping);
        EXPECT_EQ(page->caption(), c.caption);
    }
    std::vector<QString> groups;
    for (const TableSection &section : page->table()->sections())
        groups.push_back(section.title.value_or(QString()));
    EXPECT_EQ(groups, (std::vector<QString>{QStringLiteral("Discussion"), QStringLiteral("Sign-off")}));

    PlanningRow written{};
    written.stage = PlanningStages::segments(PlanningStage::written, std::nullopt, false);
    EXPECT_EQ(LifecyclePlanningPage::place(Grouping::stage, written).rank, 4);
    EXPECT_EQ(LifecyclePlanningPage::place(Grouping::stage, written).title, "Written up");
    EXPECT_EQ(LifecyclePlanningPage::place(Grouping::stage, PlanningRow{}).title, "Written up") << "no segment at all";
}

TEST_F(PlanningPageTest, TheGroupingIsKeptAsItsWordAndReadBackExactly)
{
    const std::vector<std::pair<std::string, std::optional<Grouping>>> words{
        {"none", Grouping::none},   {"priority", Grouping::priority}, {"source", Grouping::source},
        {"stage", Grouping::stage}, {"Stage", std::nullopt},          {" stage", std::nullopt},
        {"", std::nullopt}};
    for (const auto &[word, grouping] : words)
        EXPECT_EQ(LifecyclePlanningPage::grouping(word), grouping) << word;

    QTemporaryDir folder;
    QSettings defaults(folder.filePath(QStringLiteral("defaults.conf")), QSettings::IniFormat);
    {
        auto page = shownPage(&defaults);
        EXPECT_EQ(page->currentGrouping(), Grouping::none) << "nothing stored";
        page->setGrouping(Grouping::stage);
    }
    EXPECT_EQ(defaults.value(QStringLiteral("lifecyclePlanningGrouping")).toString(), QStringLiteral("stage"));
    EXPECT_EQ(shownPage(&defaults)->currentGrouping(), Grouping::stage);
    defaults.setValue(QStringLiteral("lifecyclePlanningGrouping"), QStringLiteral("Priority"));
    EXPECT_EQ(shownPage(&defaults)->currentGrouping(), Grouping::none);
}

TEST_F(PlanningPageTest, TheMenuMovesAnItemOnlyToAnotherPriority)
{
    const Item first = item("First", ItemPriority::high, 0);
    const Item second = item("Second", ItemPriority::high, 4);
    const Item moving = item("Moving", ItemPriority::low, 0);
    auto page = shownPage();
    ASSERT_TRUE(rowsAre(*page, 3));
    const PlanningRow row = page->rows().back();
    ASSERT_EQ(row.id, moving.id);

    QMenu menu;
    page->menu(row).fill(menu);
    QStringList texts;
    for (QAction *action : menu.actions())
        if (!action->isSeparator())
            texts.push_back(action->text());
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Open"), QStringLiteral("Priority"), QStringLiteral("Delete…")}));
    QMenu *picker = menu.findChild<QMenu *>(QStringLiteral("priorityPicker"));
    ASSERT_TRUE(picker);
    QStringList choices;
    for (QAction *action : picker->actions())
        choices.push_back(action->text() + (action->isChecked() ? QStringLiteral("*") : QString()));
    EXPECT_EQ(choices, (QStringList{QStringLiteral("Unsorted"), QStringLiteral("Low*"), QStringLiteral("Normal"),
                                    QStringLiteral("High")}));

    picker->actions()[1]->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(fetched(moving.id).updatedAt, moving.updatedAt) << "the priority it has already writes nothing";

    clock.advance(std::chrono::seconds(1));
    picker->actions()[3]->trigger();
    ASSERT_TRUE(waitUntil([&] { return fetched(moving.id).priority == ItemPriority::high; }));
    EXPECT_EQ(fetched(moving.id).rank, 2) << "at the end of its new priority";
    EXPECT_EQ(fetched(first.id).rank, 0);
    EXPECT_EQ(fetched(second.id).rank, 1);

    menu.findChild<QAction *>(QStringLiteral("openItem"))->trigger();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].id, moving.id);
    EXPECT_FALSE(ItemSectionRequest::shared().request()) << "the menu asks for no section";

    QWidget *firstRow = page->table()->row(0);
    ASSERT_TRUE(firstRow);
    testing::mouseClick(firstRow, Qt::LeftButton, {}, QPoint(200, firstRow->height() / 2));
    ASSERT_EQ(opened.size(), 2u) << "choosing a row opens its item";
    EXPECT_EQ(opened[1].id, page->rows().front().id);
    EXPECT_FALSE(ItemSectionRequest::shared().request());
}

TEST_F(PlanningPageTest, AnItemWhosePlannerCouldNotStartSaysSoAndWhyInItsWaitingColumn)
{
    const Item stuck = item("Login page");
    item("Dark mode", ItemPriority::normal, 1);
    const std::shared_ptr<ConversationRuntime> planner = failedPlanner(stuck, "Not logged in · Please run /login");
    ASSERT_TRUE(planner);
    auto page = shownPage();
    ASSERT_TRUE(rowsAre(*page, 2));
    const auto failures = [&] {
        std::vector<std::string> found;
        for (const PlanningRow &row : page->rows())
            found.push_back(row.startFailure ? row.title + ": " + row.startFailure->cause : row.title);
        return found;
    };
    EXPECT_EQ(failures(), (std::vector<std::string>{"Login page: Not logged in · Please run /login", "Dark mode"}));
    const QList<ElidedLabel *> shown = page->findChildren<ElidedLabel *>(QStringLiteral("plannerStartFailure"));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0]->text(), QStringLiteral("Planner could not start"));
    EXPECT_EQ(shown[0]->toolTip(),
              QStringLiteral("The planner could not start: Not logged in · Please run /login"));

    // Once a turn of the planner completes, the row waits on nothing again.
    planner->replyCompleted(std::nullopt);
    runTask(page->reload());
    EXPECT_EQ(failures(), (std::vector<std::string>{"Login page", "Dark mode"}));
    EXPECT_TRUE(
        waitUntil([&] { return page->findChildren<ElidedLabel *>(QStringLiteral("plannerStartFailure")).empty(); }));
}

// The column is as wide as its widest cell also when a row that waits on
// nothing comes first, and a narrowed column cuts the words with an
// ellipsis while the tooltip holds them whole.
TEST_F(PlanningPageTest, APlannerThatCouldNotStartIsSaidWholeBelowARowThatWaitsOnNothing)
{
    item("Dark mode");
    const Item stuck = item("Login page", ItemPriority::normal, 1);
    ASSERT_TRUE(failedPlanner(stuck, "--dangerously-skip-permissions cannot be used with root"));
    auto page = shownPage();
    ASSERT_TRUE(rowsAre(*page, 2));
    ASSERT_EQ(titles(page->rows()), (std::vector<std::string>{"Dark mode", "Login page"}));
    const auto failure = [&] { return page->findChild<ElidedLabel *>(QStringLiteral("plannerStartFailure")); };
    ASSERT_TRUE(waitUntil([&] { return failure() && failure()->isVisible(); }));
    EXPECT_EQ(failure()->shownText(), QStringLiteral("Planner could not start"));

    failure()->resize(failure()->sizeHint().width() / 2, failure()->height());
    EXPECT_TRUE(failure()->shownText().endsWith(QChar(0x2026))) << failure()->shownText().toStdString();
    EXPECT_EQ(failure()->toolTip(),
              QStringLiteral("The planner could not start: --dangerously-skip-permissions cannot be used with root"));
}

TEST_F(PlanningPageTest, ARouteOpensItsItemAtItsSectionOnce)
{
    const Item wanted = item("Login page");
    WorkRoute::shared().setItemSection(ItemSection::questions);
    WorkRoute::shared().setItem(wanted.id);
    auto page = shownPage();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].kind, LifecycleDetailTarget::Kind::item);
    EXPECT_EQ(opened[0].id, wanted.id);
    EXPECT_EQ(opened[0].project, session->project()->string());
    EXPECT_EQ(ItemSectionRequest::shared().request(),
              (ItemSectionRequest::Request{wanted.id, ItemSection::questions}));
    EXPECT_FALSE(WorkRoute::shared().item());
    EXPECT_FALSE(WorkRoute::shared().itemSection());
    page->hide();
    page->show();
    page->follow();
    EXPECT_EQ(opened.size(), 1u) << "the route was served once";
}

TEST_F(PlanningPageTest, TheNewItemFormStaysUntilTheWriteSucceedsAndOpensTheNewItem)
{
    item("Unsorted", ItemPriority::unsorted, 2);
    auto page = shownPage();
    NewItemPopup &popup = page->newItemPopup();
    popup.setTitle(QStringLiteral("left from before"));
    page->startNewItem();
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.title(), QString()) << "New item starts an empty form";
    EXPECT_EQ(popup.prototype(), PrototypeWish::optional);
    EXPECT_FALSE(popup.addButton().isEnabled());
    popup.setTitle(QStringLiteral(" \t "));
    EXPECT_FALSE(popup.addButton().isEnabled()) << "blanks alone";
    page->create();
    EXPECT_TRUE(popup.isVisible()) << "a blank title is not submitted";

    popup.setTitle(QStringLiteral("  Dark mode "));
    popup.setDescription(QStringLiteral("For night shifts."));
    popup.setBecomes(ItemShape::story);
    popup.setPrototype(PrototypeWish::required);
    EXPECT_EQ(popup.prototypeHelp().text(), QStringLiteral("The planner shows a prototype, and you approve its "
                                                           "direction, before it proposes the outcome"));
    EXPECT_EQ(popup.becomesHelp().text(), QStringLiteral("It becomes one story; the planner proposes its name"));
    ASSERT_TRUE(popup.addButton().isEnabled());
    popup.addButton().click();
    EXPECT_TRUE(popup.isVisible()) << "open while the item is written";
    EXPECT_FALSE(popup.addButton().isEnabled()) << "one write at a time";
    EXPECT_TRUE(opened.empty());
    ASSERT_TRUE(waitUntil([&] { return !opened.empty(); }));
    EXPECT_FALSE(popup.isVisible());
    const Item made = fetched(opened[0].id);
    EXPECT_EQ(made.title, "Dark mode");
    EXPECT_EQ(made.rank, 3);
    EXPECT_EQ(made.becomes, ItemShape::story);
    EXPECT_EQ(made.prototype, PrototypeWish::required);
    EXPECT_FALSE(session->issue());
}

// A write that fails keeps the form open with what the person typed and
// the reason; the next try that succeeds closes it.
TEST_F(PlanningPageTest, AFailedWriteKeepsTheFormWithItsTextAndTheReasonUntilATrySucceeds)
{
    auto page = shownPage();
    NewItemPopup &popup = page->newItemPopup();
    page->startNewItem();
    popup.setTitle(QStringLiteral("\u2028"));
    popup.setDescription(QStringLiteral("Typed with care."));
    EXPECT_TRUE(popup.addButton().isEnabled()) << "the form trims no line breaks";
    page->create();
    ASSERT_TRUE(waitUntil([&] { return popup.error().isVisible(); }));
    EXPECT_EQ(popup.error().text(), QStringLiteral("A new item needs its title."));
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.title(), QStringLiteral("\u2028"));
    EXPECT_EQ(popup.description(), QStringLiteral("Typed with care."));
    EXPECT_TRUE(popup.addButton().isEnabled());
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(runTask(record().list<Item>()).empty());

    popup.setTitle(QStringLiteral("Night mode"));
    popup.addButton().click();
    ASSERT_TRUE(waitUntil([&] { return !opened.empty(); }));
    EXPECT_FALSE(popup.isVisible());
    EXPECT_FALSE(popup.error().isVisible());
    EXPECT_EQ(fetched(opened[0].id).body, "Typed with care.");
}

// "New item" stands at the page's left end, and the form, wider than the
// button, opens rightwards under it.
TEST_F(PlanningPageTest, TheNewItemFormOpensUnderItsButtonInsideTheWindowAndTheScreen)
{
    auto page = shownPage();
    const auto *button = page->findChild<QWidget *>(QStringLiteral("newItem"));
    ASSERT_NE(button, nullptr);
    testing::expectPopoverUnderItsButton(*page, *button, [&]() -> QWidget * {
        page->startNewItem();
        return &page->newItemPopup();
    });
}

TEST_F(PlanningPageTest, ARowIsAnItemNamedByItsTitleThatTabReachesAndReturnOrSpaceOpens)
{
    item("Login page", ItemPriority::high, 0);
    item("Dark mode", ItemPriority::high, 1);
    auto page = shownPage();
    ASSERT_TRUE(rowsAre(*page, 2));
    QApplication::setActiveWindow(page.get());
    std::vector<QWidget *> rows{page->table()->row(0), page->table()->row(1)};
    ASSERT_TRUE(rows[0] && rows[1]);
    std::vector<std::string> named;
    for (QWidget *row : rows) {
        QAccessibleInterface *item = QAccessible::queryAccessibleInterface(row);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->role(), QAccessible::ListItem);
        EXPECT_TRUE(item->state().focusable);
        named.push_back(item->text(QAccessible::Name).toStdString());
    }
    EXPECT_EQ(named, (std::vector<std::string>{"Login page", "Dark mode"}));

    // Tab leaves the first row for its actions button and then the next
    // row; Return and Space open the row's item as a click does.
    rows[0]->setFocus(Qt::TabFocusReason);
    QWidget *reached = rows[0];
    for (int press = 0; press < 6 && reached != rows[1]; ++press) {
        testing::keyClick(reached, Qt::Key_Tab);
        reached = QApplication::focusWidget();
    }
    ASSERT_EQ(reached, rows[1]);
    testing::keyClick(reached, Qt::Key_Return);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].id, page->rows()[1].id);
    testing::keyClick(rows[0], Qt::Key_Space);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1].id, page->rows()[0].id);
    // Assistive technology's press opens it too.
    QAccessible::queryAccessibleInterface(rows[1])->actionInterface()->doAction(
        QAccessibleActionInterface::pressAction());
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[2].id, page->rows()[1].id);
}

// The grouping menu is read by the grouping it shows, which follows the
// choice, as a screen reader names a menu button by its text.
TEST_F(PlanningPageTest, TheGroupingMenuIsNamedByTheGroupingItShows)
{
    item("Login page");
    auto page = shownPage();
    ASSERT_TRUE(rowsAre(*page, 1));
    PageBar::FaceButton *menu = nullptr;
    for (auto *button : page->findChildren<PageBar::FaceButton *>())
        if (button->look().titles.contains(QStringLiteral("Group by stage")))
            menu = button;
    ASSERT_TRUE(menu);
    const auto name = [menu] {
        menu->repaint();
        return QAccessible::queryAccessibleInterface(menu)->text(QAccessible::Name);
    };
    EXPECT_EQ(name(), QStringLiteral("No grouping"));
    page->setGrouping(Grouping::source);
    EXPECT_EQ(name(), QStringLiteral("Group by source"));
}

// As in a desktop list, Down and Up go from row to row, over a group's
// title, and stay at either end.
TEST_F(PlanningPageTest, DownAndUpMoveTheFocusBetweenTheRows)
{
    item("Unsorted one", ItemPriority::unsorted, 0);
    item("High one", ItemPriority::high, 0);
    item("High two", ItemPriority::high, 1);
    auto page = shownPage();
    ASSERT_TRUE(rowsAre(*page, 3));
    page->setGrouping(Grouping::priority);
    QApplication::setActiveWindow(page.get());
    std::vector<QWidget *> rows{page->table()->row(0), page->table()->row(1), page->table()->row(2)};
    ASSERT_TRUE(rows[0] && rows[1] && rows[2]);
    ASSERT_EQ(page->table()->sections().size(), 2u) << "the rows stand in two groups";
    rows[0]->setFocus(Qt::TabFocusReason);
    const int keys[] = {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up};
    const int reached[] = {1, 2, 2, 1, 0, 0};
    for (std::size_t press = 0; press < std::size(keys); ++press) {
        testing::keyClick(QApplication::focusWidget(), Qt::Key(keys[press]));
        EXPECT_EQ(QApplication::focusWidget(), rows[std::size_t(reached[press])]) << "press " << press;
    }
    EXPECT_TRUE(opened.empty()) << "moving opens nothing";
}

// Return on the form's choices adds the item, as on its title; on Cancel
// it cancels.
TEST_F(PlanningPageTest, ReturnOnTheNewItemChoicesAddsTheItemAndOnCancelCancels)
{
    auto page = shownPage();
    NewItemPopup &popup = page->newItemPopup();
    const auto focusable = [&](const char *name) {
        QWidget *part = popup.findChild<QWidget *>(QString::fromLatin1(name));
        if (part && part->focusPolicy() == Qt::NoFocus)
            for (QWidget *inner : part->findChildren<QWidget *>())
                if (inner->focusPolicy() != Qt::NoFocus)
                    return inner;
        return part;
    };

    page->startNewItem();
    popup.setTitle(QStringLiteral("Kept short"));
    QWidget *cancel = focusable("cancelNewItem");
    ASSERT_NE(cancel, nullptr);
    cancel->setFocus(Qt::TabFocusReason);
    testing::keyClick(cancel, Qt::Key_Return);
    EXPECT_FALSE(popup.isVisible());
    EXPECT_TRUE(opened.empty()) << "Return on Cancel adds nothing";

    for (const char *choice : {"newItemBecomes", "newItemPrototype"}) {
        page->startNewItem();
        popup.setTitle(QString::fromLatin1(choice));
        QWidget *segment = focusable(choice);
        ASSERT_NE(segment, nullptr) << choice;
        segment->setFocus(Qt::TabFocusReason);
        const std::size_t before = opened.size();
        testing::keyClick(segment, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return opened.size() == before + 1; })) << choice;
        EXPECT_EQ(fetched(opened.back().id).title, choice);
    }
}

TEST_F(PlanningPageTest, DeletingAsksWithTheTitleInTypographicQuotes)
{
    const Item login = item("Login page");
    auto page = shownPage();
    ASSERT_TRUE(rowsAre(*page, 1));
    EXPECT_EQ(LifecyclePlanningPage::deleteTitle(std::nullopt), QStringLiteral("Delete ‘this item’?"));
    QMenu menu;
    page->menu(page->rows().front()).fill(menu);
    menu.findChild<QAction *>(QStringLiteral("deleteItem"))->trigger();
    QMessageBox *dialog = page->deleteDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Delete \u2018Login page\u2019?"));
    EXPECT_EQ(dialog->informativeText(), QStringLiteral("It leaves Planning, and its prototypes are cleared away."));
    EXPECT_TRUE(acting->deletedItems.empty()) << "the menu only asks";
    dialog->findChild<QPushButton *>(QStringLiteral("confirmDelete"))->click();
    ASSERT_TRUE(waitUntil([&] { return !acting->deletedItems.empty(); }));
    EXPECT_EQ(acting->deletedItems, std::vector<QUuid>{login.id});
    EXPECT_FALSE(page->deleting());

    acting->refusal = "No project record is open.";
    page->remove(login.id);
    ASSERT_TRUE(waitUntil([&] { return session->issue().has_value(); }));
    EXPECT_EQ(*session->issue(), "No project record is open.");
}

// What a made row shows: its picture, and its name with every text and
// tooltip of its parts.
struct PlanningRowShown {
    QImage picture;
    QStringList words;
};

PlanningRowShown planningRowShown(QWidget &row)
{
    QStringList words{row.accessibleName()};
    for (const QWidget *part : row.findChildren<QWidget *>()) {
        words.push_back(part->toolTip());
        if (const auto *label = qobject_cast<const QLabel *>(part))
            words.push_back(label->text());
    }
    return {row.grab().toImage(), words};
}

// Every part of a made row, followed so that its deletion shows.
std::vector<QPointer<QWidget>> planningRowParts(QWidget &row)
{
    std::vector<QPointer<QWidget>> parts;
    for (QWidget *part : row.findChildren<QWidget *>())
        parts.emplace_back(part);
    return parts;
}

// None of the parts was deleted, and they are all the row has.
bool planningPartsKept(const std::vector<QPointer<QWidget>> &parts, QWidget &row)
{
    return std::all_of(parts.begin(), parts.end(), [](const QPointer<QWidget> &part) { return !part.isNull(); })
        && row.findChildren<QWidget *>().size() == qsizetype(parts.size());
}

// Two open items as the page lists them, the first with no marks.
std::vector<PlanningRow> planningSampleRows()
{
    const auto sample = [](const char *title, ItemPriority priority) {
        PlanningRow row;
        row.id = QUuid::createUuid();
        row.title = title;
        row.priority = priority;
        row.rank = 0;
        row.source = {"person", "You", "Added by you \u00b7 7 Mar"};
        row.sourceKind = ItemSourceKind::person;
        row.stage = {{"Discuss", SegmentState::current, std::nullopt, true},
                     {"Questions", SegmentState::todo, std::nullopt, false},
                     {"Sign-off", SegmentState::todo, std::nullopt, false},
                     {"Write-up", SegmentState::todo, std::nullopt, false}};
        row.outcome = "Story";
        return row;
    };
    return {sample("Login page", ItemPriority::normal), sample("Dark mode", ItemPriority::high)};
}

// The Planning rows in a window of the page's width, as the page fills its
// table.
struct PlanningTableWindow {
    PlanningTableWindow()
    {
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        table = new LifecycleTable(planningColumns(), true);
        column->addWidget(table);
        column->addStretch(1);
        window.resize(1140, 400);
        window.show();
    }
    void fill(std::vector<PlanningRow> rows)
    {
        LifecycleTable::Rows made = planningTableRows(std::make_shared<const std::vector<PlanningRow>>(std::move(rows)));
        made.select = [](int) {};
        made.menu = [](int, QMenu &) {};
        table->setRows(std::move(made));
        QApplication::processEvents();
    }

    QWidget window;
    LifecycleTable *table = nullptr;
};

// A reload whose rows show what they showed makes none of them anew; a row
// one of whose shown fields changed is made anew and shows as a row made
// from the new list at once would, while the row beside it stays.
TEST(PlanningTable, AReloadMakesAnewOnlyTheRowsWhoseShownFieldsChanged)
{
    struct Case {
        const char *field;
        std::function<void(PlanningRow &)> change;
    };
    const Case cases[] = {
        {"title", [](PlanningRow &row) { row.title = "Login page, renamed"; }},
        {"priority", [](PlanningRow &row) { row.priority = ItemPriority::low; }},
        {"mark", [](PlanningRow &row) { row.mark = StatusMark::run; }},
        {"the mark's help",
         [](PlanningRow &row) {
             row.mark = StatusMark::you;
             row.markHelp = "Waiting on you";
         }},
        {"waiting on", [](PlanningRow &row) { row.waiting = InputChipModel{InputKind::look, std::string("Shop"), std::nullopt, false, std::nullopt}; }},
        {"the waiting's surface",
         [](PlanningRow &row) { row.waiting = InputChipModel{InputKind::direction, std::string("Checkout"), std::nullopt, false, std::nullopt}; }},
        {"the waiting's help",
         [](PlanningRow &row) {
             row.waiting = InputChipModel{InputKind::answer, std::nullopt, std::nullopt, false, std::nullopt};
             row.waitingHelp = "A question for you";
         }},
        {"a proof of concept",
         [](PlanningRow &row) { row.location = ItemLocation{ItemLocation::ProofOfConcept{"Made in a scratch folder"}}; }},
        {"the source's words", [](PlanningRow &row) { row.source.list = "Errors · 3 times"; }},
        {"the source's symbol", [](PlanningRow &row) { row.source.symbol = "exclamationmark.triangle"; }},
        {"the source's help", [](PlanningRow &row) { row.source.help = "Seen 3 times this week"; }},
        {"the stage reached",
         [](PlanningRow &row) {
             row.stage[0].state = SegmentState::done;
             row.stage[0].isCurrent = false;
             row.stage[1].state = SegmentState::current;
             row.stage[1].isCurrent = true;
         }},
        {"the stage's label", [](PlanningRow &row) { row.stage[0].label = "Discussing"; }},
        {"outcome", [](PlanningRow &row) { row.outcome = "Epic \u00b7 4 stories"; }},
        {"the planner's failed start",
         [](PlanningRow &row) { row.startFailure = PlannerStartFailure{QUuid::createUuid(), "node is missing"}; }},
    };
    const std::vector<PlanningRow> before = planningSampleRows();
    for (const Case &test : cases) {
        SCOPED_TRACE(test.field);
        PlanningTableWindow reloaded;
        reloaded.fill(before);
        ASSERT_NE(reloaded.table->row(0), nullptr);
        const PlanningRowShown was = planningRowShown(*reloaded.table->row(0));
        const QPointer<QWidget> beside = reloaded.table->row(1);
        const std::vector<QPointer<QWidget>> besideParts = planningRowParts(*beside);

        // The same list again: no row is made anew.
        const QPointer<QWidget> first = reloaded.table->row(0);
        const std::vector<QPointer<QWidget>> firstParts = planningRowParts(*first);
        reloaded.fill(before);
        ASSERT_TRUE(first);
        EXPECT_EQ(reloaded.table->row(0), first.data());
        EXPECT_TRUE(planningPartsKept(firstParts, *first));

        std::vector<PlanningRow> after = before;
        test.change(after[0]);
        reloaded.fill(after);
        PlanningTableWindow fresh;
        fresh.fill(after);
        const PlanningRowShown now = planningRowShown(*reloaded.table->row(0));
        const PlanningRowShown wanted = planningRowShown(*fresh.table->row(0));
        EXPECT_TRUE(wanted.picture != was.picture || wanted.words != was.words) << "the field shows";
        EXPECT_EQ(now.words, wanted.words);
        EXPECT_TRUE(now.picture == wanted.picture) << "the row shows the changed field";
        ASSERT_TRUE(beside) << "the row beside is kept";
        EXPECT_EQ(reloaded.table->row(1), beside.data());
        EXPECT_TRUE(planningPartsKept(besideParts, *beside));
    }
}

// A title of a megabyte, written before titles were bounded, is shown in
// its row cut to what two lines measure, never laid out whole at every
// layout of the table.
TEST_F(PlanningPageTest, AMegabyteTitleShowsCutInItsRow)
{
    item("Print " + std::string(1'000'000, 'x'), ItemPriority::high, 0);
    auto page = shownPage();
    ASSERT_TRUE(rowsAre(*page, 1));
    const auto *title = page->table()->row(0)->findChild<QLabel *>(QStringLiteral("itemTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text().size(), 20'001);
    EXPECT_TRUE(title->text().startsWith(QStringLiteral("Print xxx")));
    EXPECT_TRUE(title->text().endsWith(QChar(0x2026)));
}

// Through the page and its record: a renamed item's row shows its new title
// and every other row is the one shown before; a new grouping and a search
// that keeps them all show them again too.
TEST_F(PlanningPageTest, AReloadShowsAgainTheRowsOfItemsThatDidNotChange)
{
    const Item login = item("Login page", ItemPriority::high, 0);
    item("Dark mode", ItemPriority::high, 1);
    item("Night shift", ItemPriority::low, 0);
    auto page = shownPage();
    ASSERT_TRUE(rowsAre(*page, 3));
    std::vector<QPointer<QWidget>> made;
    for (int index = 0; index < 3; ++index)
        made.emplace_back(page->table()->row(index));
    ASSERT_TRUE(made[0] && made[1] && made[2]);
    const auto titleOf = [](QWidget *row) {
        const auto *title = row->findChild<QLabel *>(QStringLiteral("itemTitle"));
        return title ? title->text() : QString();
    };
    ASSERT_EQ(titleOf(made[0]), QStringLiteral("Login page"));

    Item renamed = login;
    renamed.title = "Login page, renamed";
    runTask(record().update(renamed));
    ASSERT_TRUE(waitUntil([&] { return !page->rows().empty() && page->rows()[0].title == renamed.title; }));
    EXPECT_EQ(titleOf(page->table()->row(0)), QStringLiteral("Login page, renamed"));
    EXPECT_EQ(page->table()->row(1), made[1].data());
    EXPECT_EQ(page->table()->row(2), made[2].data());

    const QPointer<QWidget> renamedRow = page->table()->row(0);
    page->setGrouping(Grouping::priority);
    page->setSearch(QStringLiteral("  "));
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(page->table()->row(index), index == 0 ? renamedRow.data() : made[std::size_t(index)].data()) << index;
}

} // namespace
} // namespace quorl::testing
