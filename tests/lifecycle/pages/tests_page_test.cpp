#include "app/app_model_fixture.h"
#include "app/model/app_model.h"
#include "app/model/app_services.h"
#include "app/model/app_shared.h"
#include "conversations/recording_actions.h"
#include "lifecycle/models/test_batch_runs.h"
#include "lifecycle/pages/tests/lifecycle_tests_page.h"
#include "lifecycle/pages/tests/test_forms.h"
#include "lifecycle/pages/tests/test_list.h"
#include "lifecycle/pages/tests/test_list_cells.h"
#include "lifecycle/pages/tests/test_popout.h"
#include "record/operations/test_scope_operations.h"
#include "record/project_store.h"
#include "record/queries/proof_queries.h"
#include "record/setup/project_test.h"
#include "record/setup/scope.h"
#include "record/setup/test_scope.h"
#include "record/store_session.h"
#include "record/types/gate_run.h"
#include "record/types/gate_run_test.h"
#include "support/run_task.h"
#include "support/user_input.h"
#include "support/views/fixed_motion.h"
#include "support/views/focus_ring_shown.h"
#include "support/views/page_in_window.h"
#include "support/wait_until.h"
#include "widgets/style/focus_ring.h"
#include "widgets/text/elided_label.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// A project's session over a real record, its page actions recorded.
// The batch runner and the popouts die before the session they act for.
class TestsPageTest : public ::testing::Test, public AppModelFixture {
protected:
    void SetUp() override
    {
        root = makeRoot(false);
        session = root->openSession(makeProject("shop"));
        ASSERT_TRUE(session);
        runTask(session->recordSettled());
        ASSERT_TRUE(session->record());
        session->pageActions = acting;
    }

    ProjectStore &record() const { return *session->record(); }

    ProjectTest addTest(const std::string &name, TestStatus status, const std::string &kind = "unit")
    {
        std::optional<std::string> proves;
        if (status != TestStatus::discovered)
            proves = "that " + name + " works";
        return runTask(record().insert(ProjectTest(name, kind, "run " + name, proves, status, std::nullopt,
                                                   std::nullopt, std::nullopt, std::nullopt, std::nullopt)));
    }
    Scope addScope(const std::string &name, ScopeKind kind)
    {
        return runTask(record().perform([name, kind](StoreSession &store) { return setScope(store, name, kind, {}, {}); }));
    }

    std::unique_ptr<LifecycleTestsPage> shownPage()
    {
        auto page = std::make_unique<LifecycleTestsPage>(
            *session, LifecycleTestsPage::Services{nullptr, &still, &batches, nullptr, {}});
        page->resize(1180, 820);
        page->show();
        EXPECT_TRUE(waitUntil([&] { return page->loader().value().has_value(); }));
        return page;
    }

    // The page's approve popover opened on `test`, once its form has read
    // the test's scopes; none where it did not open or load.
    static ApproveTestForm *loadedApproveForm(LifecycleTestsPage &page, const ProjectTest &test)
    {
        page.setApproving(test.id);
        ApproveTestForm *form = page.approveForm();
        EXPECT_NE(form, nullptr);
        if (!form || !waitUntil([form] { return form->loaded(); }))
            return nullptr;
        return form;
    }

    static void settle()
    {
        for (int turn = 0; turn < 20; ++turn)
            QCoreApplication::processEvents();
    }

    std::vector<ProjectTest> tests() { return runTask(record().list<ProjectTest>()); }

    // The tests' name cells the page shows, top to bottom.
    static std::vector<QWidget *> shownNames(QWidget &page)
    {
        std::vector<QWidget *> names;
        for (QWidget *cell : page.findChildren<QWidget *>(QStringLiteral("testName")))
            if (cell->isVisible())
                names.push_back(cell);
        std::sort(names.begin(), names.end(), [&page](QWidget *one, QWidget *other) {
            return one->mapTo(&page, QPoint()).y() < other->mapTo(&page, QPoint()).y();
        });
        return names;
    }

    std::unique_ptr<AppModel> root;
    AppModel *session = nullptr;
    std::shared_ptr<RecordingActions> acting = std::make_shared<RecordingActions>();
    TestBatchRuns batches;
    FixedMotion still{true};
};

TEST_F(TestsPageTest, CreatingTrimsTheTextsStoresAFoundTestByYouAndOpensItsPeek)
{
    auto page = shownPage();
    page->setCreating(true);
    NewTestForm *form = page->newTestForm();
    ASSERT_NE(form, nullptr);
    settle();
    EXPECT_EQ(form->focusWidget(), &form->nameField()) << "the form opens ready to be typed in";
    testing::keyClicks(&form->nameField(), QStringLiteral("  smoke "));
    testing::keyClicks(&form->kindField(), QStringLiteral(" e2e"));
    EXPECT_FALSE(form->addButton().isEnabled());
    // Return is Add, which takes nothing until all three are written.
    testing::keyClick(&form->kindField(), Qt::Key_Return);
    settle();
    EXPECT_TRUE(tests().empty());
    testing::keyClicks(&form->commandField(), QStringLiteral("\tnpm run smoke"));
    ASSERT_TRUE(form->addButton().isEnabled());
    testing::keyClick(&form->commandField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return page->peek().has_value(); }));
    const std::vector<ProjectTest> stored = tests();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].name, "smoke");
    EXPECT_EQ(stored[0].kind, "e2e");
    EXPECT_EQ(stored[0].command, "npm run smoke");
    EXPECT_EQ(stored[0].status, TestStatus::discovered);
    EXPECT_EQ(stored[0].addedBy, std::optional<std::string>("You"));
    EXPECT_EQ(page->peek(), stored[0].id);
    EXPECT_FALSE(page->creating()) << "the form closes once the record has the test";
    ASSERT_NE(page->popout(), nullptr);
}

// The peek a new test opens in was opened by the form's Add, which went
// with the form: closing it puts the focus on the new test's row rather
// than on nothing, where Tab would start again at the window's first tab.
TEST_F(TestsPageTest, ClosingTheNewTestsPeekPutsTheFocusOnItsRow)
{
    addTest("checkout", TestStatus::approved);
    auto page = shownPage();
    QApplication::setActiveWindow(page.get());
    ASSERT_TRUE(waitForWindowActive(page.get()));
    settle();
    page->setCreating(true);
    NewTestForm *form = page->newTestForm();
    ASSERT_NE(form, nullptr);
    settle();
    testing::keyClicks(&form->nameField(), QStringLiteral("smoke"));
    testing::keyClicks(&form->kindField(), QStringLiteral("e2e"));
    testing::keyClicks(&form->commandField(), QStringLiteral("npm run smoke"));
    testing::keyClick(&form->commandField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return page->popout() && page->popout()->isAncestorOf(QApplication::focusWidget()); }))
        << "the peek takes the focus";
    const QUuid made = *page->peek();
    QAbstractButton *close = nullptr;
    for (QAbstractButton *button : page->popout()->findChildren<QAbstractButton *>())
        if (button->accessibleName() == QStringLiteral("Close") && button->isVisible())
            close = button;
    ASSERT_NE(close, nullptr);
    close->setFocus(Qt::TabFocusReason);
    testing::keyClick(close, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return !page->peek().has_value(); }));
    settle();
    const auto inRow = [&] {
        QWidget *focused = QApplication::focusWidget();
        for (QWidget *at = focused; at; at = at->parentWidget())
            if (at->property("test") == QVariant(made))
                return focused->isVisible();
        return false;
    };
    EXPECT_TRUE(waitUntil(inRow)) << "the focus is on "
                                  << (QApplication::focusWidget()
                                          ? QApplication::focusWidget()->metaObject()->className()
                                          : "nothing");
}

// The popover holds the keyboard as a dialog would: Tab and Shift+Tab go
// round its form, never on to the list behind it, and closing it gives the
// focus back to "New test".
TEST_F(TestsPageTest, TheNewTestPopoverKeepsTabInsideAndGivesTheFocusBackWhenItCloses)
{
    addTest("login", TestStatus::approved);
    auto page = shownPage();
    QApplication::setActiveWindow(page.get());
    settle();
    QWidget *newButton = nullptr;
    for (QAbstractButton *button : page->findChildren<QAbstractButton *>())
        if (button->text() == QStringLiteral("New test") && button->isVisible())
            newButton = button;
    ASSERT_NE(newButton, nullptr);
    newButton->setFocus(Qt::TabFocusReason);
    struct Closing {
        const char *how;
        std::function<void(NewTestForm &)> close;
    };
    const Closing closings[] = {
        {"Escape", [](NewTestForm &) { testing::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
        {"Cancel", [](NewTestForm &form) { form.cancelButton().click(); }},
    };
    for (const Closing &closing : closings) {
        SCOPED_TRACE(closing.how);
        page->setCreating(true);
        NewTestForm *form = page->newTestForm();
        ASSERT_NE(form, nullptr);
        settle();
        ASSERT_EQ(QApplication::focusWidget(), &form->nameField());
        // "Add" waits for all three texts, so Tab passes it by.
        const std::vector<QWidget *> round{&form->kindField(), &form->commandField(), &form->cancelButton(),
                                           &form->nameField()};
        std::vector<QWidget *> forth;
        std::vector<QWidget *> back;
        for (std::size_t press = 0; press < round.size(); ++press) {
            testing::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            forth.push_back(QApplication::focusWidget());
        }
        for (std::size_t press = 0; press < round.size(); ++press) {
            testing::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            back.push_back(QApplication::focusWidget());
        }
        EXPECT_EQ(forth, round);
        EXPECT_EQ(back, (std::vector<QWidget *>{&form->cancelButton(), &form->commandField(), &form->kindField(),
                                                &form->nameField()}));
        closing.close(*form);
        settle();
        EXPECT_FALSE(page->creating());
        EXPECT_EQ(QApplication::focusWidget(), newButton);
    }
}

TEST_F(TestsPageTest, AFailedCreateKeepsTheFormWithItsTextsAndTheReason)
{
    auto page = shownPage();
    runTask(record().perform([](StoreSession &store) {
        store.database().execute("CREATE TEMP TRIGGER refuseTests BEFORE INSERT ON tests "
                                 "BEGIN SELECT RAISE(ABORT, 'no new tests today'); END");
    }));
    page->setCreating(true);
    NewTestForm *form = page->newTestForm();
    form->nameField().setText(QStringLiteral("login"));
    form->kindField().setText(QStringLiteral("unit"));
    form->commandField().setText(QStringLiteral("make login"));
    form->addButton().click();
    EXPECT_FALSE(form->addButton().isEnabled()) << "no second create while one runs";
    ASSERT_TRUE(waitUntil([&] { return !form->errorLine().isHidden(); }));
    EXPECT_TRUE(page->creating());
    EXPECT_EQ(page->newTestForm(), form);
    EXPECT_EQ(form->nameField().text(), QStringLiteral("login"));
    EXPECT_EQ(form->commandField().text(), QStringLiteral("make login"));
    EXPECT_NE(form->errorLine().text().toStdString().find("no new tests today"), std::string::npos)
        << form->errorLine().text().toStdString();
    EXPECT_TRUE(form->addButton().isEnabled());
    EXPECT_FALSE(page->peek().has_value());
    EXPECT_TRUE(tests().empty());
}

TEST_F(TestsPageTest, ApprovingPassesTheTickedScopesInTheChoicesOrderAndASecondPressDoesNothing)
{
    const Scope web = addScope("Web", ScopeKind::app);
    const Scope admin = addScope("Admin", ScopeKind::app);
    const Scope checkout = addScope("checkout", ScopeKind::feature);
    const ProjectTest found = addTest("pays by card", TestStatus::discovered);
    runTask(record().insert(TestScope(found.id, web.id)));
    auto page = shownPage();
    ApproveTestForm *form = loadedApproveForm(*page, found);
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->choices().size(), 3u);
    EXPECT_EQ(form->choices()[0].name, "Admin");
    EXPECT_EQ(form->scopes(), std::set<QUuid>{web.id}) << "its current scope starts ticked";
    EXPECT_FALSE(form->approveButton().isEnabled());
    form->provesField().setPlainText(QStringLiteral("\n  paying by card works  \n"));
    form->checkBox(checkout.id)->setChecked(true);
    form->checkBox(admin.id)->setChecked(true);
    form->checkBox(web.id)->setChecked(false);
    form->setTicked(QUuid::createUuid(), true);
    int commits = 0;
    auto counting = session->services().hub.subscribe(std::string(ProjectStore::didChange),
                                                      [&commits](QObject *) { ++commits; });
    form->approveButton().click();
    EXPECT_FALSE(form->approveButton().isEnabled());
    form->approve();
    form->approveButton().click();
    ASSERT_TRUE(waitUntil([&] { return !page->approving().has_value(); })) << "done closes the popover";
    settle();
    EXPECT_EQ(commits, 1) << "one approval, however often it was pressed";
    const std::optional<ProjectTest> approved = runTask(record().fetch<ProjectTest>(found.id));
    EXPECT_EQ(approved->status, TestStatus::approved);
    EXPECT_EQ(approved->proves, std::optional<std::string>("paying by card works"));
    EXPECT_EQ(approved->addedBy, std::nullopt);
    const std::vector<Scope> linked =
        runTask(record().perform([id = found.id](StoreSession &store) { return scopesOfTest(store, id); }));
    std::set<QUuid> ids;
    for (const Scope &scope : linked)
        ids.insert(scope.id);
    EXPECT_EQ(ids, (std::set<QUuid>{admin.id, checkout.id})) << "unticked Web is dropped, the unknown id too";
}

// Return in the Proves field is a new line; Ctrl+Return approves from it,
// as from anywhere in the popover.
TEST_F(TestsPageTest, CtrlReturnInTheProvesFieldApproves)
{
    const ProjectTest found = addTest("pays by card", TestStatus::discovered);
    auto page = shownPage();
    ApproveTestForm *form = loadedApproveForm(*page, found);
    ASSERT_NE(form, nullptr);
    form->provesField().setFocus(Qt::TabFocusReason);
    testing::keyClicks(&form->provesField(), QStringLiteral("paying by card works"));
    testing::keyClick(&form->provesField(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return !page->approving().has_value(); }));
    const std::optional<ProjectTest> approved = runTask(record().fetch<ProjectTest>(found.id));
    EXPECT_EQ(approved->status, TestStatus::approved);
    EXPECT_EQ(approved->proves, std::optional<std::string>("paying by card works"));
}

// Return in the approve popover's growing Proves field adds a line: the
// popover grows with its field, so the field never draws under Cancel and
// Approve, also at its most lines.
TEST_F(TestsPageTest, TheApprovePopoverGrowsWithItsProvesField)
{
    const ProjectTest found = addTest("pays by card", TestStatus::discovered);
    auto page = shownPage();
    ApproveTestForm *form = loadedApproveForm(*page, found);
    ASSERT_NE(form, nullptr);
    QWidget *popover = form->parentWidget();
    ASSERT_NE(popover, nullptr);
    form->provesField().setFocus(Qt::TabFocusReason);
    for (int line = 1; line <= 4; ++line) {
        SCOPED_TRACE(line);
        testing::keyClicks(&form->provesField(), QStringLiteral("line"));
        testing::keyClick(&form->provesField(), Qt::Key_Return);
        settle();
        const QRect field(form->provesField().mapTo(popover, QPoint(0, 0)), form->provesField().size());
        const QRect cancel(form->findChild<QWidget *>(QStringLiteral("cancel"))->mapTo(popover, QPoint(0, 0)),
                           form->findChild<QWidget *>(QStringLiteral("cancel"))->size());
        EXPECT_LE(field.bottom(), cancel.top()) << "the field runs under Cancel";
        EXPECT_LE(form->geometry().bottom(), popover->rect().bottom()) << "the form runs out of its popover";
    }
}

// The row of the test that holds `widget`, or none.
QWidget *testRowHolding(QWidget *widget)
{
    for (; widget; widget = widget->parentWidget())
        if (widget->property("test").isValid())
            return widget;
    return nullptr;
}

// Approved from the keyboard, a found test's row is drawn anew as an
// approved one, in the folder of its kind: the focus that went back to
// the row's Approve button goes on to the test's new row, not to whatever
// follows the page in its window (the status bar in the program).
TEST_F(TestsPageTest, AfterApprovingTheFocusIsOnTheApprovedTestsNewRow)
{
    const ProjectTest found = addTest("pays by card", TestStatus::discovered);
    addTest("checkout", TestStatus::approved);
    std::unique_ptr<LifecycleTestsPage> page = shownPage();
    PageInWindow window(*page);
    ASSERT_TRUE(window.active());
    const auto rowOf = [&page](const QUuid &test) -> QWidget * {
        for (QWidget *row : page->findChildren<QWidget *>())
            if (row->property("test") == QVariant(test) && row->isVisible())
                return row;
        return nullptr;
    };
    // The rows are shown once the window has laid the page out.
    ASSERT_TRUE(waitUntil([&] { return rowOf(found.id) != nullptr; }));
    auto *approve = rowOf(found.id)->findChild<QPushButton *>(QStringLiteral("approve"));
    ASSERT_NE(approve, nullptr);
    approve->setFocus(Qt::TabFocusReason);
    testing::keyClick(approve, Qt::Key_Space);
    ApproveTestForm *form = page->approveForm();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(waitUntil([&] { return form->loaded(); }));
    testing::keyClicks(&form->provesField(), QStringLiteral("paying by card works"));
    form->approveButton().setFocus(Qt::TabFocusReason);
    testing::keyClick(&form->approveButton(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] {
        QWidget *row = rowOf(found.id);
        return !page->approving() && row && !row->findChild<QPushButton *>(QStringLiteral("approve"));
    })) << "the row is drawn anew as an approved test's";
    // The popover hands the focus back as it closes, on a turn of its own.
    waitUntil([&] { return testRowHolding(QApplication::focusWidget()) == rowOf(found.id); });
    QWidget *focused = QApplication::focusWidget();
    EXPECT_EQ(testRowHolding(focused), rowOf(found.id))
        << "the focus is on " << (focused ? focused->metaObject()->className() : "nothing") << " "
        << (focused ? focused->accessibleName().toStdString() : "");
}

TEST_F(TestsPageTest, RetireRunsOnceAndRunAndStopGoThroughTheBatch)
{
    const ProjectTest found = addTest("flaky login", TestStatus::discovered);
    const ProjectTest approved = addTest("checkout", TestStatus::approved);
    auto page = shownPage();
    acting->holdingRuns = true;
    page->run({approved.id});
    settle();
    EXPECT_EQ(acting->runs, std::vector<QUuid>{approved.id});
    EXPECT_TRUE(batches.isBusy(approved.id, session->project()->string()));
    page->stop({approved.id});
    acting->holdingRuns = false;
    acting->finishRun();
    settle();
    page->retire(found.id);
    EXPECT_TRUE(page->retiring(found.id));
    page->retire(found.id);
    ASSERT_TRUE(waitUntil([&] { return !page->retiring(found.id); }));
    EXPECT_EQ(runTask(record().fetch<ProjectTest>(found.id))->status, TestStatus::retired);
    EXPECT_FALSE(session->issue().has_value()) << session->issue().value_or("");
}

TEST_F(TestsPageTest, TheListShowsFoldersByAppAndAFolderOpensOnToggle)
{
    const Scope web = addScope("Web", ScopeKind::app);
    const ProjectTest login = addTest("login", TestStatus::approved);
    runTask(record().insert(TestScope(login.id, web.id)));
    addTest("found one", TestStatus::discovered, "e2e");
    auto page = shownPage();
    ASSERT_NE(page->list(), nullptr);
    const std::vector<TestListLine> &lines = page->lines();
    ASSERT_GE(lines.size(), 3u);
    const auto *first = std::get_if<TestListLine::Folder>(&lines[0].line);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->folder.name, "Web");
    EXPECT_TRUE(first->open);
    auto *row = qobject_cast<TestListRow *>(page->lineRow(1));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->fields().striped) << "the second line is striped";
    EXPECT_FALSE(qobject_cast<TestListRow *>(page->lineRow(0))->fields().striped);
    EXPECT_FALSE(row->actionShown());
    row->setHovered(true);
    EXPECT_TRUE(row->actionShown());
    const TestFolder web0 = first->folder;
    QWidget *foundFolder = page->lineRow(2);
    QWidget *loginRow = page->lineRow(1);
    page->toggle(web0, false, false);
    EXPECT_FALSE(std::get<TestListLine::Folder>(page->lines()[0].line).open);
    EXPECT_EQ(page->lineRow(1), foundFolder) << "a toggle keeps the rows it does not change";
    EXPECT_TRUE(qobject_cast<TestListRow *>(foundFolder)->fields().striped) << "and restripes them by place";
    EXPECT_TRUE(loginRow->isHidden()) << "the closed folder's row waits hidden";
    page->toggle(std::get<TestListLine::Folder>(page->lines()[0].line).folder, true, false);
    EXPECT_EQ(page->lineRow(1), loginRow) << "opening the folder again takes its row back";
    EXPECT_FALSE(loginRow->isHidden());
    EXPECT_FALSE(qobject_cast<TestListRow *>(foundFolder)->fields().striped);
    page->setSearch(QStringLiteral("LOG"));
    EXPECT_TRUE(std::get<TestListLine::Folder>(page->lines()[0].line).open) << "a search opens every folder";
    page->setGrouping(TestGrouping::feature);
    QSettings defaults(QString::fromStdString(session->shared().userDefaults().string()), QSettings::IniFormat);
    EXPECT_EQ(defaults.value(QStringLiteral("quorl.tests.grouping")).toString(), QStringLiteral("feature"));
}

// A change in the record reloads the page: the list stays where the person
// scrolled it, and only the row of the test that changed is drawn anew.
TEST_F(TestsPageTest, AReloadKeepsTheListItsScrollingAndTheRowsOfTestsThatDidNotChange)
{
    std::vector<ProjectTest> made;
    for (int index = 0; index < 60; ++index)
        made.push_back(addTest("test " + std::to_string(100 + index), TestStatus::approved));
    auto page = shownPage();
    TestList *list = page->list();
    ASSERT_NE(list, nullptr);
    settle();
    QScrollBar &scrolling = *list->scroll().verticalScrollBar();
    scrolling.setValue(scrolling.maximum() / 2);
    settle();
    const int scrolled = scrolling.value();
    ASSERT_GT(scrolled, 0);
    const auto rowOf = [&page](const QUuid &test) -> QWidget * {
        for (QWidget *row : page->findChildren<QWidget *>())
            if (row->property("test") == QVariant(test) && row->isVisible())
                return row;
        return nullptr;
    };
    const auto shownName = [](QWidget *row) {
        auto *name = row ? row->findChild<ElidedLabel *>(QStringLiteral("name")) : nullptr;
        return name ? name->text() : QString();
    };
    const ProjectTest &kept = made[30];
    ProjectTest renamed = made[31];
    QWidget *keptRow = rowOf(kept.id);
    QWidget *renamedRow = rowOf(renamed.id);
    ASSERT_NE(keptRow, nullptr) << "the middle of the list is in view";
    ASSERT_NE(renamedRow, nullptr);

    renamed.name = "test 131 renamed";
    runTask(record().update(renamed));
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<TestsSnapshot> &snapshot = page->loader().value();
        return snapshot && std::any_of(snapshot->rows.begin(), snapshot->rows.end(), [](const TestRow &row) {
                   return row.name == "test 131 renamed";
               });
    }));
    settle();
    ASSERT_EQ(page->list(), list) << "the list is kept";
    EXPECT_EQ(scrolling.value(), scrolled) << "and where it was scrolled to";
    EXPECT_EQ(rowOf(kept.id), keptRow) << "an unchanged test keeps its row";
    EXPECT_NE(rowOf(renamed.id), renamedRow);
    EXPECT_EQ(shownName(rowOf(renamed.id)), QStringLiteral("test 131 renamed"));

    // Every load publishes, a change or not: one that changed nothing
    // keeps every row, the folder's too.
    scrolling.setValue(0);
    settle();
    QWidget *folderRow = page->lineRow(0);
    ASSERT_NE(folderRow, nullptr);
    ASSERT_NE(folderRow->property("line"), QVariant()) << "the first line is the folder's";
    keptRow = page->lineRow(1);
    runTask(page->reload());
    settle();
    EXPECT_EQ(page->lineRow(0), folderRow);
    EXPECT_EQ(page->lineRow(1), keptRow);
}

TEST_F(TestsPageTest, ATestsRowIsAnItemNamedInTheAccessibilityTreeThatTabReachesAndReturnOpens)
{
    const Scope web = addScope("Web", ScopeKind::app);
    const ProjectTest login = addTest("login", TestStatus::approved);
    const ProjectTest checkout = addTest("checkout", TestStatus::approved, "e2e");
    for (const ProjectTest &test : {login, checkout})
        runTask(record().insert(TestScope(test.id, web.id)));
    auto page = shownPage();
    QApplication::setActiveWindow(page.get());
    settle();
    const std::vector<QWidget *> rows = shownNames(*page);
    ASSERT_EQ(rows.size(), 2u);
    std::set<std::string> named;
    for (QWidget *cell : rows) {
        QAccessibleInterface *item = QAccessible::queryAccessibleInterface(cell);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->role(), QAccessible::ListItem);
        EXPECT_TRUE(item->state().focusable);
        named.insert(item->text(QAccessible::Name).toStdString());
    }
    EXPECT_EQ(named, (std::set<std::string>{"login", "checkout"}));

    // Tab goes from one row to the next, and Return opens the test as a
    // click does.
    rows.front()->setFocus(Qt::TabFocusReason);
    QWidget *reached = rows.front();
    for (int press = 0; press < 12 && reached != rows.back(); ++press) {
        testing::keyClick(reached, Qt::Key_Tab);
        reached = QApplication::focusWidget();
    }
    ASSERT_EQ(reached, rows.back());
    testing::keyClick(reached, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return page->peek().has_value(); }));
    const QString opened = QString::fromStdString(page->peek() == login.id ? login.name : checkout.name);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(reached)->text(QAccessible::Name), opened);
}

TEST_F(TestsPageTest, TabReachesATestsRunAfterItsNameAndSpaceRunsIt)
{
    const Scope web = addScope("Web", ScopeKind::app);
    const ProjectTest login = addTest("login", TestStatus::approved);
    runTask(record().insert(TestScope(login.id, web.id)));
    auto page = shownPage();
    QApplication::setActiveWindow(page.get());
    settle();
    QWidget *name = page->findChild<QWidget *>(QStringLiteral("testName"));
    ASSERT_NE(name, nullptr);
    auto *row = qobject_cast<TestListRow *>(name->parentWidget());
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->actionShown());
    name->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(row->actionShown()) << "the focus shows the action as the pointer does";
    testing::keyClick(name, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), row->action());
    acting->holdingRuns = true;
    testing::keyClick(row->action(), Qt::Key_Space);
    settle();
    EXPECT_EQ(acting->runs, std::vector<QUuid>{login.id});
    acting->holdingRuns = false;
    acting->finishRun();
    settle();
}

// The action shows only while the focus is in its row, so going back the
// focus would pass it by, hidden, on its way from the next row.
TEST_F(TestsPageTest, ShiftTabFromTheNextRowReachesARowsRunBeforeItsName)
{
    const Scope web = addScope("Web", ScopeKind::app);
    for (const char *name : {"checkout", "login"})
        runTask(record().insert(TestScope(addTest(name, TestStatus::approved).id, web.id)));
    auto page = shownPage();
    QApplication::setActiveWindow(page.get());
    settle();
    const std::vector<QWidget *> names = shownNames(*page);
    ASSERT_EQ(names.size(), 2u);
    auto *upper = qobject_cast<TestListRow *>(names[0]->parentWidget());
    ASSERT_NE(upper, nullptr);
    names[1]->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(upper->actionShown());
    testing::keyClick(names[1], Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_NE(upper->action(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), upper->action());
    testing::keyClick(upper->action(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), names[0]);
    EXPECT_TRUE(upper->actionShown()) << "the row keeps its action while the focus is in it";
}

TEST_F(TestsPageTest, TabWalksTheRowsInTheListsOrderWhicheverWereMadeFirstBeforeWhatFollowsThePage)
{
    const Scope web = addScope("Web", ScopeKind::app);
    std::map<QUuid, std::string> names;
    for (int index = 0; index < 100; ++index) {
        const ProjectTest test = addTest("test " + std::to_string(100 + index), TestStatus::approved);
        runTask(record().insert(TestScope(test.id, web.id)));
        names[test.id] = test.name;
    }
    // The page in a window with a control after it, as the terminals and the
    // status bar follow the page in a project window.
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto page = std::make_unique<LifecycleTestsPage>(
        *session, LifecycleTestsPage::Services{nullptr, &still, &batches, nullptr, {}}, &window);
    column->addWidget(page.get());
    auto *after = new QLineEdit(&window);
    column->addWidget(after);
    window.resize(1180, 820);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(waitUntil([&] { return page->loader().value().has_value() && page->list(); }));
    settle();
    std::vector<std::string> inOrder;
    for (const TestListLine &line : page->lines())
        if (const auto *test = std::get_if<TestListLine::Test>(&line.line))
            inOrder.push_back(names.at(test->test));
    ASSERT_EQ(inOrder.size(), 100u);
    // The rows at the end are made before those in the middle.
    QScrollBar &bar = *page->list()->scroll().verticalScrollBar();
    const int made = page->list()->madeRows();
    bar.setValue(bar.maximum());
    settle();
    bar.setValue(0);
    settle();
    ASSERT_LT(page->list()->madeRows(), 2 * made + 1) << "the middle rows are not made yet";

    int firstTest = 0;
    while (!std::holds_alternative<TestListLine::Test>(page->lines()[std::size_t(firstTest)].line))
        ++firstTest;
    QWidget *first = page->lineRow(firstTest)->findChild<QWidget *>(QStringLiteral("testName"));
    ASSERT_NE(first, nullptr);
    first->setFocus(Qt::TabFocusReason);
    std::vector<std::string> reached;
    QWidget *focus = first;
    for (int press = 0; press < 400 && focus != after; ++press) {
        ASSERT_TRUE(page->list()->isAncestorOf(focus))
            << "left the list for " << focus->objectName().toStdString() << " after " << reached.size() << " rows";
        if (focus->objectName() == QStringLiteral("testName"))
            reached.push_back(focus->accessibleName().toStdString());
        testing::keyClick(focus, Qt::Key_Tab);
        focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
    }
    EXPECT_EQ(focus, after) << "the list's rows come before what follows the page";
    EXPECT_EQ(reached, inOrder);
}

TEST_F(TestsPageTest, ARunThatEndsIsAnnouncedOnItsLastRunAndARedGateAsAnAlert)
{
    const Scope web = addScope("Web", ScopeKind::app);
    const ProjectTest login = addTest("login", TestStatus::approved);
    const ProjectTest checkout = addTest("checkout", TestStatus::approved);
    const ProjectTest search = addTest("search", TestStatus::approved);
    std::vector<GateRun> gates;
    for (const ProjectTest &test : {login, checkout, search}) {
        runTask(record().insert(TestScope(test.id, web.id)));
        gates.push_back(
            runTask(record().insert(GateRun(GateKind::test, test.id, "abc", GateRequester::person, clock.now()))));
    }
    struct Told {
        QAccessible::Event type;
        QString shower;
        QString name;
        bool operator==(const Told &) const = default;
    };
    std::vector<Told> told;
    LifecycleTestsPage::Services services{nullptr, &still, &batches, nullptr, {}};
    services.announce = [&told](QAccessibleEvent &event) {
        auto *widget = qobject_cast<QWidget *>(event.object());
        told.push_back(
            {event.type(), widget ? widget->objectName() : QString(), widget ? widget->accessibleName() : QString()});
    };
    LifecycleTestsPage page(*session, services);
    page.resize(1180, 820);
    page.show();
    const auto running = [&page](const QUuid &test, bool under) {
        return waitUntil([&] {
            if (!page.loader().value())
                return false;
            for (const TestRow &row : page.loader().value()->rows)
                if (row.id == test)
                    return row.running.has_value() == under;
            return false;
        });
    };
    ASSERT_TRUE(running(login.id, true));
    EXPECT_TRUE(told.empty()) << "a run under way when the page opens is no news";

    // As a gate does, each line is written before its run ends: login
    // passes, checkout fails; search is stopped and counts nothing.
    const std::pair<TestResult, GateResult> endings[] = {{TestResult::passed, GateResult::green},
                                                         {TestResult::failed, GateResult::red}};
    for (std::size_t index = 0; index < 2; ++index) {
        const GateRun &gate = gates[index];
        runTask(record().insert(GateRunTest(gate.id, gate.subjectID, endings[index].first, 900, false)));
        ASSERT_TRUE(waitUntil([&] {
            return page.loader().value() && page.loader().value()->rows.size() == 3
                   && std::any_of(page.loader().value()->rows.begin(), page.loader().value()->rows.end(),
                                  [&](const TestRow &row) { return row.id == gates[index].subjectID && row.last; });
        }));
        GateRun ended = gates[index];
        ended.finishedAt = clock.now();
        ended.result = endings[index].second;
        runTask(record().update(ended));
    }
    GateRun stopped = gates[2];
    stopped.finishedAt = clock.now();
    stopped.result = GateResult::aborted;
    runTask(record().update(stopped));
    ASSERT_TRUE(running(search.id, false));
    ASSERT_TRUE(running(checkout.id, false));
    settle();
    const std::vector<Told> expected{
        {QAccessible::NameChanged, QStringLiteral("lastRun"), QStringLiteral("login passed")},
        {QAccessible::NameChanged, QStringLiteral("lastRun"), QStringLiteral("checkout failed")},
        {QAccessible::Alert, QStringLiteral("lastRun"), QStringLiteral("checkout failed")},
    };
    EXPECT_EQ(told, expected);

    // A later reload tells nothing again.
    addTest("profile", TestStatus::approved);
    ASSERT_TRUE(waitUntil([&] { return page.loader().value() && page.loader().value()->rows.size() == 4; }));
    settle();
    EXPECT_EQ(told.size(), expected.size());
}

TEST_F(TestsPageTest, ARecordWithoutTestsShowsOnlyNewTestAndTheEmptyState)
{
    auto page = shownPage();
    settle();
    EXPECT_EQ(page->list(), nullptr);
    EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("newTest")), nullptr);
    EXPECT_EQ(page->findChild<QLineEdit *>(), nullptr) << "no search over an empty catalogue";
}

class TestPopoutTest : public TestsPageTest {
protected:
    std::unique_ptr<TestPopout> shownPopout(const QUuid &test)
    {
        auto popout = std::make_unique<TestPopout>(*session, session->record(), test, std::nullopt, false,
                                                   TestPopout::Hooks{{}, [this] { ++closed; }, {}, {}});
        popout->resize(1180, 820);
        popout->show();
        EXPECT_TRUE(waitUntil([&] { return popout->detail().has_value() || popout->error().has_value(); }));
        return popout;
    }
    // In front, with the keyboard's focus, its runs held until the test
    // finishes them.
    std::unique_ptr<TestPopout> frontPopoutHoldingRuns(const QUuid &test)
    {
        auto popout = shownPopout(test);
        QApplication::setActiveWindow(popout.get());
        EXPECT_TRUE(waitForWindowActive(popout.get()));
        acting->holdingRuns = true;
        return popout;
    }
    int closed = 0;
};

TEST_F(TestPopoutTest, TheBarFollowsTheStatusAndTheEditing)
{
    const ProjectTest found = addTest("found", TestStatus::discovered);
    const ProjectTest approved = addTest("approved", TestStatus::approved);
    const ProjectTest retired = addTest("retired", TestStatus::retired);
    struct Case {
        QUuid test;
        QStringList buttons;
        QString request;
    };
    const Case cases[] = {
        {found.id, {QStringLiteral("Approve"), QStringLiteral("Edit"), QStringLiteral("Retire")},
         QStringLiteral("Review found: what does it prove, and which apps and features does it cover?")},
        {approved.id, {QStringLiteral("Run now"), QStringLiteral("Edit"), QStringLiteral("Retire")},
         QStringLiteral("Review approved: does it still prove what it says?")},
        {retired.id, {QStringLiteral("Run now"), QStringLiteral("Edit"), QStringLiteral("Retire")},
         QStringLiteral("Review retired: does it still prove what it says?")},
    };
    for (const Case &check : cases) {
        auto popout = shownPopout(check.test);
        ASSERT_TRUE(popout->detail());
        EXPECT_EQ(popout->barButtons(), check.buttons);
        EXPECT_EQ(TestPopout::reviewRequest(popout->detail()->test), check.request);
        EXPECT_EQ(popout->findChild<QWidget *>(QStringLiteral("runs")) != nullptr,
                  popout->detail()->test.status != TestStatus::discovered);
        popout->edit();
        EXPECT_EQ(popout->barButtons(), (QStringList{QStringLiteral("Save"), QStringLiteral("Cancel")}));
    }
}

TEST_F(TestPopoutTest, AReloadDuringEditingKeepsTheEditsAndASaveWritesThem)
{
    const Scope web = addScope("Web", ScopeKind::app);
    const Scope admin = addScope("Admin", ScopeKind::app);
    const ProjectTest approved = addTest("checkout", TestStatus::approved);
    runTask(record().insert(TestScope(approved.id, web.id)));
    auto popout = shownPopout(approved.id);
    popout->edit();
    popout->setText(&ProjectTest::name, QStringLiteral("checkout by card"));
    popout->setOptionalText(&ProjectTest::proves, QString());
    EXPECT_EQ(popout->editing()->proves, std::nullopt) << "an emptied field is absent";
    popout->setOptionalText(&ProjectTest::proves, QStringLiteral("paying by card works"));
    popout->setOptionalText(&ProjectTest::cwd, QStringLiteral("web"));
    popout->setAtOnce(QStringLiteral("2x"));
    popout->setScopeTicked(admin.id, true);
    popout->setScopeTicked(QUuid::createUuid(), true);
    addTest("another", TestStatus::approved);
    runTask(popout->load());
    ASSERT_TRUE(popout->editing());
    EXPECT_EQ(popout->editing()->name, "checkout by card");
    EXPECT_EQ(popout->editing()->atOnce, std::optional<std::int64_t>(2));
    EXPECT_EQ(popout->editingScopes().size(), 3u);
    EXPECT_EQ(popout->detail()->test.name, "checkout") << "the title keeps the stored name";
    popout->save();
    ASSERT_TRUE(waitUntil([&] { return !popout->editing(); })) << popout->error().value_or("");
    const std::optional<ProjectTest> saved = runTask(record().fetch<ProjectTest>(approved.id));
    EXPECT_EQ(saved->name, "checkout by card");
    EXPECT_EQ(saved->cwd, std::optional<std::string>("web"));
    EXPECT_EQ(saved->proves, std::optional<std::string>("paying by card works"));
    EXPECT_EQ(saved->atOnce, std::optional<std::int64_t>(2));
    const std::vector<Scope> linked =
        runTask(record().perform([id = approved.id](StoreSession &store) { return scopesOfTest(store, id); }));
    EXPECT_EQ(linked.size(), 2u);
}

TEST_F(TestPopoutTest, OfTwoOverlappingLoadsTheLastToFinishIsShown)
{
    const ProjectTest approved = addTest("checkout", TestStatus::approved);
    auto popout = shownPopout(approved.id);
    auto first = popout->load();
    ProjectTest renamed = approved;
    renamed.name = "checkout again";
    runTask(record().update(renamed));
    auto second = popout->load();
    runTask(std::move(second));
    runTask(std::move(first));
    settle();
    ASSERT_TRUE(popout->detail());
    EXPECT_EQ(popout->detail()->test.name, "checkout again");
}

TEST_F(TestPopoutTest, ATestGoneFromTheRecordShowsTheSentenceAndRetireCloses)
{
    const ProjectTest approved = addTest("checkout", TestStatus::approved);
    auto gone = shownPopout(QUuid::createUuid());
    EXPECT_EQ(gone->error(), std::optional<std::string>("This test is no longer in the record."));
    EXPECT_FALSE(gone->detail());
    auto popout = shownPopout(approved.id);
    popout->retire();
    ASSERT_TRUE(waitUntil([&] { return closed == 1; }));
    EXPECT_EQ(runTask(record().fetch<ProjectTest>(approved.id))->status, TestStatus::retired);
}

// Run now draws the pop-out anew with the button put out while the test
// runs: the keyboard stays in the action bar, on the control standing at
// Run now's place, rather than going to the window's first control.
TEST_F(TestPopoutTest, RunNowFromTheKeyboardKeepsTheFocusInTheActionBar)
{
    const ProjectTest approved = addTest("checkout", TestStatus::approved);
    auto popout = frontPopoutHoldingRuns(approved.id);
    QPushButton *run = popout->button(QStringLiteral("Run now"));
    ASSERT_TRUE(run);
    run->setFocus(Qt::TabFocusReason);
    testing::keyClick(run, Qt::Key_Space);
    ASSERT_TRUE(popout->running());
    settle();
    const auto focusedText = [] {
        auto *button = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
        return button && button->isVisible() ? button->text() : QString();
    };
    EXPECT_EQ(focusedText(), QStringLiteral("Edit")) << "Run now is put out while the test runs";
    acting->finishRun();
    ASSERT_TRUE(waitUntil([&] { return !popout->running(); }));
    settle();
    EXPECT_FALSE(focusedText().isEmpty()) << "the focus stays on a control of the bar";
}

// Run now draws the pop-out anew as the run starts and again as its writes
// are read: the control at its place shows the ring only where the keyboard
// had pressed it, never after a click.
TEST_F(TestPopoutTest, RunNowShowsTheFocusRingThroughTheRunOnlyWhereTheKeyboardPressedIt)
{
    const FocusRing ring;
    const ProjectTest approved = addTest("checkout", TestStatus::approved);
    struct Case {
        const char *name;
        std::function<void(QPushButton *run)> press;
        bool ringed;
    };
    const Case cases[] = {
        {"a click", [](QPushButton *run) { testing::mouseClick(run, Qt::LeftButton); }, false},
        {"Space",
         [](QPushButton *run) {
             run->setFocus(Qt::TabFocusReason);
             testing::keyClick(run, Qt::Key_Space);
         },
         true},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        auto popout = frontPopoutHoldingRuns(approved.id);
        QPushButton *run = popout->button(QStringLiteral("Run now"));
        ASSERT_TRUE(run);
        test.press(run);
        ASSERT_TRUE(popout->running());
        settle();
        QWidget *focused = QApplication::focusWidget();
        ASSERT_TRUE(focused && popout->isAncestorOf(focused));
        EXPECT_EQ(ring.ringed() == focused, test.ringed) << "while the test runs";
        acting->finishRun();
        ASSERT_TRUE(waitUntil([&] { return !popout->running(); }));
        settle();
        focused = QApplication::focusWidget();
        ASSERT_TRUE(focused && popout->isAncestorOf(focused));
        EXPECT_EQ(ring.ringed() == focused, test.ringed) << "once it ran";
        EXPECT_EQ(testing::paintsFocusRing(*focused), test.ringed);
    }
}

TEST_F(TestPopoutTest, RunNowShowsRunningThenTheOutcomeOrTheFailure)
{
    const ProjectTest approved = addTest("checkout", TestStatus::approved);
    auto popout = shownPopout(approved.id);
    acting->holdingRuns = true;
    popout->runNow();
    EXPECT_TRUE(popout->running());
    EXPECT_EQ(popout->runText(), std::optional<std::string>("running"));
    EXPECT_FALSE(popout->button(QStringLiteral("Run now"))->isEnabled());
    popout->runNow();
    settle();
    EXPECT_EQ(acting->runs, std::vector<QUuid>{approved.id});
    acting->finishRun();
    ASSERT_TRUE(waitUntil([&] { return !popout->running(); }));
    EXPECT_EQ(popout->runText(), std::optional<std::string>("ran")) << popout->error().value_or("");
}

TEST_F(TestPopoutTest, AStoppedStoryGateSaysWhyUntilTheNextFailureTakesTheLine)
{
    const ProjectTest approved = addTest("checkout", TestStatus::approved);
    const QUuid story = QUuid::createUuid();
    TestPopout popout(*session, session->record(), approved.id, story, false, TestPopout::Hooks{});
    popout.show();
    ASSERT_TRUE(waitUntil([&] { return popout.detail().has_value(); }));
    acting->runEnds[story] = GateEnd{GateResult::aborted, {"The head moved.", "The tree was edited."}};
    popout.runNow();
    ASSERT_TRUE(waitUntil([&] { return !popout.running(); }));
    EXPECT_EQ(acting->runs, std::vector<QUuid>{story}) << "the story's gate runs, not the test";
    EXPECT_EQ(popout.runText(), std::optional<std::string>("story gate ran"));
    EXPECT_EQ(popout.errorLine(), QStringLiteral("The head moved. The tree was edited."));

    acting->runRefusals[story] = "A gate of this story is already running.";
    popout.runNow();
    ASSERT_TRUE(waitUntil([&] { return !popout.running(); }));
    EXPECT_EQ(popout.runText(), std::nullopt);
    EXPECT_EQ(popout.errorLine(), QStringLiteral("A gate of this story is already running."));
}

} // namespace
} // namespace quorl::testing
