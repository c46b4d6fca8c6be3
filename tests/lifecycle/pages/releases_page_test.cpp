#include "releases_page_fixture.h"
#include "app/workspace_catalog.h"
#include "lifecycle/engine/snapshot/lifecycle_overview_model.h"
#include "support/user_input.h"
#include "support/views/kept_focus.h"
#include "support/views/markup_shown.h"
#include "support/views/tab_stops.h"
#include "widgets/style/focus_ring.h"
#include "widgets/style/reading_tab_order.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace quorl::testing {
namespace {

TEST_F(ReleasesPageTest, TheDialogCreatesAReleaseAndTheReleaseOpensOnItsSettings)
{
    open();
    const Epic epic = readyEpic("Checkout");
    auto page = shownPage();
    ASSERT_TRUE(boardShows(*page, [](const ReleasesSnapshot &s) { return s.ready.size() == 1; }));

    page->requestRelease(epic.id);
    NewReleaseDialog *dialog = page->dialog();
    ASSERT_TRUE(dialog);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->size().width(), 461) << "opened at its own width, not its texts' narrowest";
    EXPECT_EQ(dialog->subtitle(), QStringLiteral("With Checkout. Epics and settings are on the next screen."));
    EXPECT_EQ(dialog->kind(), ReleaseKind::minor);
    dialog->choose(ReleaseKind::major);
    dialog->createButton().click();
    ASSERT_TRUE(waitUntil([&] { return page->openRelease().has_value(); }));
    EXPECT_EQ(page->section(), ReleaseSection::settings);
    const std::optional<Release> made = fetched(*page->openRelease());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->kind, ReleaseKind::major);
    EXPECT_EQ(epicsOf(made->id), std::vector<QUuid>{epic.id});
    ASSERT_TRUE(waitUntil([&] { return page->releaseWindow() && page->releaseWindow()->entry(); }));
    EXPECT_TRUE(qobject_cast<ReleaseSettingsPane *>(page->releaseWindow()->detail()));
}

// Create takes the keyboard into the new release's pop-out, whether the
// dialog was asked for from the bar or from a ready epic's card, and Tab
// then goes round the pop-out, never on to the page behind its veil.
TEST_F(ReleasesPageTest, AfterCreateTheKeyboardIsInTheReleasesPopoutAndTabStaysThere)
{
    open();
    const ReadingTabOrder readingOrder;
    readyEpic("Checkout");
    auto page = shownPage();
    ASSERT_TRUE(boardShows(*page, [](const ReleasesSnapshot &s) { return s.ready.size() == 1; }));
    page->activateWindow();
    ASSERT_TRUE(waitForWindowActive(page.get()));
    const auto epicsRelease = [&]() -> QAbstractButton * {
        settle();
        for (QWidget *card : page->findChildren<QWidget *>(QStringLiteral("readyEpicCard")))
            for (QAbstractButton *found : card->findChildren<QAbstractButton *>())
                if (found->text() == QStringLiteral("Release") && found->isVisibleTo(page.get()))
                    return found;
        return nullptr;
    };
    for (const bool fromTheBar : {true, false}) {
        SCOPED_TRACE(fromTheBar ? "New release" : "an epic's Release");
        QAbstractButton *asking = fromTheBar ? button(*page, QStringLiteral("newRelease")) : epicsRelease();
        ASSERT_TRUE(asking);
        asking->setFocus(Qt::TabFocusReason);
        testing::keyClick(asking, Qt::Key_Space);
        ASSERT_TRUE(page->dialog());
        ASSERT_TRUE(waitForWindowActive(page->dialog()));
        ASSERT_TRUE(waitUntil([&] { return page->dialog()->isAncestorOf(QApplication::focusWidget()); }));
        testing::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return page->releaseWindow() && page->releaseWindow()->entry(); }));
        // The window manager hands the activation back as the sheet goes.
        page->activateWindow();
        ASSERT_TRUE(waitForWindowActive(page.get()));
        settle();
        const auto inPopout = [&] {
            QWidget *focused = QApplication::focusWidget();
            return focused && page->releaseWindow() && page->releaseWindow()->isAncestorOf(focused);
        };
        EXPECT_TRUE(waitUntil(inPopout)) << "the focus is on "
                                         << (QApplication::focusWidget()
                                                 ? QApplication::focusWidget()->objectName().toStdString()
                                                 : std::string("nothing"));
        for (int press = 0; press < 30 && inPopout(); ++press) {
            testing::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            settle();
        }
        EXPECT_TRUE(inPopout()) << "Tab left the pop-out";
        page->closeRelease();
        settle();
    }
}

TEST_F(ReleasesPageTest, TheDialogSaysWhenTheRecordIsNotOpenAndCancelCreatesNothing)
{
    open();
    std::vector<std::optional<QUuid>> finished;
    // The root model has no project record, so no engine.
    NewReleaseDialog dialog(*root, std::nullopt, std::nullopt,
                            [&](std::optional<QUuid> id) { finished.push_back(id); });
    dialog.show();
    dialog.createButton().click();
    EXPECT_EQ(dialog.errorLine().text(), QStringLiteral("The project's record is not open."));
    EXPECT_FALSE(dialog.working());
    EXPECT_TRUE(finished.empty());
    testing::keyClick(&dialog, Qt::Key_Escape);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_FALSE(finished[0]);
}

// The kinds are one Tab stop after the dialog's buttons, the chosen kind,
// as a group of radio buttons is; the arrows move the choice and the focus
// within it, Space chooses the one with the focus, and Return still creates.
TEST_F(ReleasesPageTest, TheDialogsKindsAreOneTabStopWalkedWithTheArrows)
{
    open();
    const ReadingTabOrder readingOrder;
    NewReleaseDialog dialog(*root, std::nullopt, std::nullopt, {});
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(testing::waitForWindowActive(&dialog));
    ASSERT_EQ(QApplication::focusWidget(), &dialog.createButton()) << "it opens on Create";
    std::vector<QString> walked;
    for (int step = 0; step < 3; ++step) {
        testing::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked.push_back(QApplication::focusWidget()->objectName());
    }
    EXPECT_EQ(walked, (std::vector<QString>{QStringLiteral("kind.Minor"), QStringLiteral("cancel"),
                                            QStringLiteral("create")}));
    testing::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    testing::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("kind.Minor"));

    struct Arrow {
        Qt::Key key;
        ReleaseKind kind;
        const char *focused;
    };
    for (const Arrow arrow : {Arrow{Qt::Key_Down, ReleaseKind::maintenance, "kind.Maintenance"},
                              Arrow{Qt::Key_Down, ReleaseKind::maintenance, "kind.Maintenance"},
                              Arrow{Qt::Key_Up, ReleaseKind::minor, "kind.Minor"},
                              Arrow{Qt::Key_Left, ReleaseKind::major, "kind.Major"},
                              Arrow{Qt::Key_Right, ReleaseKind::minor, "kind.Minor"}}) {
        testing::keyClick(QApplication::focusWidget(), arrow.key);
        EXPECT_EQ(dialog.kind(), arrow.kind) << arrow.focused;
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromUtf8(arrow.focused));
    }
    testing::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    testing::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("cancel"));
    testing::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("kind.Maintenance"))
        << "Tab comes back to the chosen kind";
    testing::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(dialog.kind(), ReleaseKind::maintenance);
    testing::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(dialog.errorLine().text(), QStringLiteral("The project's record is not open."))
        << "Return on a kind creates";
}

TEST_F(ReleasesPageTest, AFailedCreateShowsTheStoresSentenceAndKeepsTheDialogOpen)
{
    open();
    const Item plan = runTask(store().insert(itemRecord("Plan for Search")));
    Epic unready = epicRecord("Search");
    unready.itemID = plan.id;
    unready = runTask(store().insert(std::move(unready)));
    bool finished = false;
    NewReleaseDialog dialog(*session, std::nullopt, unready.id, [&](std::optional<QUuid>) { finished = true; });
    dialog.show();
    dialog.createButton().click();
    ASSERT_TRUE(waitUntil([&] { return !dialog.working(); }));
    EXPECT_FALSE(dialog.errorLine().text().isEmpty());
    EXPECT_TRUE(dialog.createButton().isEnabled());
    EXPECT_FALSE(finished);
    EXPECT_TRUE(runTask(store().list<Release>()).empty());
}

TEST_F(ReleasesPageTest, TheWindowsActionsReachTheStoreAndTheBoardFollows)
{
    open();
    const Epic first = readyEpic("Checkout");
    const Epic second = readyEpic("Search");
    const Epic third = readyEpic("Profiles");
    const Release made = release({first.id, second.id});
    auto page = shownPage();
    page->openEntry(made.id, false);
    ASSERT_TRUE(page->releaseWindow());
    ReleaseWindow &window = *page->releaseWindow();

    QAbstractButton *earlier = button(window, QStringLiteral("mergeEarlier"));
    ASSERT_TRUE(earlier) << "only the second line can merge earlier";
    earlier->click();
    ASSERT_TRUE(waitUntil([&] { return epicsOf(made.id) == std::vector<QUuid>{second.id, first.id}; }));
    ASSERT_TRUE(waitUntil([&] {
        const ReleasesSnapshot::Entry *entry = window.entry();
        return entry && !entry->lines.empty() && entry->lines.front().id == second.id;
    })) << "the record's announcement reloads the board";

    button(window, QStringLiteral("takeOut"))->click();
    ASSERT_TRUE(waitUntil([&] { return epicsOf(made.id) == std::vector<QUuid>{first.id}; }));
    ASSERT_TRUE(waitUntil([&] { return window.entry() && window.entry()->lines.size() == 1; }));

    QAbstractButton *add = button(window, QStringLiteral("add"));
    ASSERT_TRUE(add);
    add->click();
    ASSERT_TRUE(waitUntil([&] { return epicsOf(made.id).size() == 2; }));
    EXPECT_NE(epicsOf(made.id).back(), first.id) << "an added epic goes last";

    ASSERT_TRUE(waitUntil([&] { return window.entry() && window.entry()->lines.size() == 2; }));
    settle();
    button(window, QStringLiteral("start"))->click();
    ASSERT_TRUE(waitUntil([&] { return fetched(made.id)->startedAt.has_value(); }));
    ASSERT_TRUE(waitUntil([&] { return window.entry() && window.entry()->started; }));
    settle();
    EXPECT_FALSE(button(window, QStringLiteral("takeOut"))) << "a started release is read only";
    button(window, QStringLiteral("stop"))->click();
    ASSERT_TRUE(waitUntil([&] { return !fetched(made.id)->startedAt.has_value(); }));
    EXPECT_FALSE(window.error()) << window.error().value_or(QString()).toStdString();
}

TEST_F(ReleasesPageTest, DeleteRemovesAnUnstartedReleaseAndClosesThePeek)
{
    open();
    const Release made = release({readyEpic("Checkout").id});
    auto page = shownPage();
    page->openEntry(made.id, false);
    ASSERT_TRUE(page->releaseWindow());
    button(*page->releaseWindow(), QStringLiteral("delete"))->click();
    ASSERT_TRUE(waitUntil([&] { return !fetched(made.id).has_value(); }));
    EXPECT_TRUE(waitUntil([&] { return !page->openRelease(); }));
}

TEST_F(ReleasesPageTest, TwoQuickDeploymentChangesKeepBoth)
{
    open();
    const Deployment staging = deployment("staging");
    const Deployment production = deployment("production");
    const Release made = release({});
    // Every release starts with every deployment: clear them first.
    runTask(store().perform([id = made.id](StoreSession &session) { setDeployments(session, {}, id); }));
    auto page = shownPage();
    ASSERT_TRUE(boardShows(*page, [&](const ReleasesSnapshot &s) {
        const ReleasesSnapshot::Entry *entry = s.entry(made.id);
        return entry && entry->deployments.empty();
    }));
    page->openEntry(made.id, false);
    auto *pane = qobject_cast<ReleaseSettingsPane *>(page->releaseWindow()->detail());
    ASSERT_TRUE(pane);
    // The second change is made before the first one's entry comes back.
    pane->turnDeployment(staging.id, true);
    pane->turnDeployment(production.id, true);
    ASSERT_TRUE(waitUntil([&] { return deploymentsOf(made.id).size() == 2; }));
    settle();
    EXPECT_EQ(deploymentsOf(made.id), (std::vector<std::string>{"production", "staging"}));
    ASSERT_TRUE(boardShows(*page, [&](const ReleasesSnapshot &s) {
        const ReleasesSnapshot::Entry *entry = s.entry(made.id);
        return entry && entry->deployments.size() == 2;
    }));
    pane = qobject_cast<ReleaseSettingsPane *>(page->releaseWindow()->detail());
    ASSERT_TRUE(pane && pane->deploymentBox(staging.id));
    EXPECT_TRUE(pane->deploymentBox(staging.id)->isChecked());
    EXPECT_TRUE(pane->deploymentBox(production.id)->isChecked());
    EXPECT_FALSE(pane->error());
}

TEST_F(ReleasesPageTest, TheDeploymentPopoutSavesAsTypedMovesEarlierAndRemoves)
{
    open();
    deployment("staging");
    const Deployment production = deployment("production");
    auto page = shownPage();
    page->showDeployment(production.id);
    DeploymentPopout *popout = page->deploymentPopout();
    ASSERT_TRUE(popout);
    EXPECT_EQ(popout->title(), QStringLiteral("Deployment · production"));
    ASSERT_TRUE(popout->earlierButton() && !popout->earlierButton()->isHidden());
    testing::keyClicks(popout->deployField(), QStringLiteral(" FAST=1 "));
    testing::keyClicks(popout->smokeField(), QStringLiteral("  "));
    popout->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] {
        const auto all = runTask(store().perform([](StoreSession &session) { return deployments(session); }));
        return all.size() == 2 && all[1].deployCommand == "make production FAST=1 ";
    }));
    ASSERT_TRUE(boardShows(*page, [](const ReleasesSnapshot &s) {
        return s.deployments.size() == 2 && s.deployments[1].deployCommand == "make production FAST=1 ";
    }));
    EXPECT_EQ(popout->deployField()->text(), QStringLiteral("make production FAST=1 ")) << "the typed text stays";

    popout->deployField()->clear();
    testing::keyClicks(popout->deployField(), QStringLiteral(" \t"));
    EXPECT_FALSE(popout->saveButton()->isEnabled());

    popout->earlierButton()->click();
    ASSERT_TRUE(boardShows(*page, [](const ReleasesSnapshot &s) {
        return !s.deployments.empty() && s.deployments[0].name == "production";
    }));
    EXPECT_TRUE(popout->earlierButton()->isHidden()) << "the first deployment cannot go earlier";

    popout->removeButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !page->openDeployment(); }));
    const auto left = runTask(store().perform([](StoreSession &session) { return deployments(session); }));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].name, "staging");
}

class ReleasesPageOverManyTest : public ReleasesPageTest {
protected:
    void fill()
    {
        for (int n = 0; n < 50; ++n) {
            const Epic epic = readyEpic(n == 17 ? std::string("Crème brûlée checkout") : "Epic " + std::to_string(n));
            made.push_back(release({epic.id}));
        }
    }
    std::vector<Release> made;
};

TEST_F(ReleasesPageOverManyTest, SearchFiltersByVersionAndByEpicTitle)
{
    open();
    fill();
    auto page = shownPage();
    ASSERT_TRUE(boardShows(*page, [](const ReleasesSnapshot &s) { return s.entries.size() == 50; }));
    const ReleasesSnapshot snapshot = *page->board().snapshot();
    const auto shownCount = [&] {
        return std::count_if(snapshot.entries.begin(), snapshot.entries.end(), [&](const ReleasesSnapshot::Entry &e) {
            return ReleasesBoard::shows(e, [&](const std::string &text) { return page->matches(text); });
        });
    };
    EXPECT_EQ(shownCount(), 50);
    page->setQuery(QStringLiteral("CREME BRU"));
    EXPECT_EQ(shownCount(), 1) << "an epic title, case and accents aside";
    page->setQuery(QString::fromStdString(snapshot.entries[3].version));
    EXPECT_GE(shownCount(), 1);
    EXPECT_TRUE(ReleasesBoard::shows(snapshot.entries[3], [&](const std::string &t) { return page->matches(t); }));
    page->setQuery(QStringLiteral("no such thing"));
    EXPECT_EQ(shownCount(), 0);
}

TEST_F(ReleasesPageOverManyTest, TheReleasePeekWinsAndPopsOutIntoTheWorkWindow)
{
    open();
    fill();
    SceneRegistry scenes;
    std::vector<WorkPopoutTarget> opened;
    Scene work;
    work.id = QStringLiteral("lifecycle-work");
    work.content = [&](const std::optional<WindowValue> &value) -> QWidget * {
        if (value)
            opened.push_back(value->value.value<WorkPopoutTarget>());
        return new QWidget;
    };
    scenes.declare(work);
    deployment("staging");
    auto page = shownPage({&scenes, nullptr, nullptr});
    ASSERT_TRUE(boardShows(*page, [](const ReleasesSnapshot &s) { return !s.deployments.empty(); }));
    const QUuid deploymentID = page->board().snapshot()->deployments[0].id;

    page->showDeployment(deploymentID);
    ASSERT_TRUE(page->deploymentPopout());
    page->openEntry(made[4].id, false);
    EXPECT_TRUE(page->releaseWindow());
    EXPECT_FALSE(page->deploymentPeek().card()) << "the release peek wins";

    WorkPopoutHead *head = page->releaseWindow()->head();
    ASSERT_TRUE(head && head->popOutButton());
    head->popOutButton()->click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].release, made[4].id);
    EXPECT_EQ(opened[0].project, project.string());
    EXPECT_FALSE(opened[0].epic);
    EXPECT_FALSE(page->openRelease()) << "the pop-out closes the peek";
    EXPECT_TRUE(page->deploymentPopout()) << "the deployment shows once the release peek is gone";
    for (QWidget *window : scenes.windows(QStringLiteral("lifecycle-work")))
        window->close();
}

TEST_F(ReleasesPageTest, AReleaseCardIsAnItemNamedByItsVersionThatTabReachesAndReturnOpens)
{
    open();
    release({readyEpic("Checkout").id});
    release({readyEpic("Search").id}, ReleaseKind::maintenance);
    auto page = shownPage();
    ASSERT_TRUE(boardShows(*page, [](const ReleasesSnapshot &s) { return s.entries.size() == 2; }));
    QApplication::setActiveWindow(page.get());
    settle();
    std::map<std::string, QWidget *> cards;
    for (CardFrame *card : page->findChildren<CardFrame *>(QStringLiteral("releaseCard"))) {
        if (!card->isVisibleTo(page.get()))
            continue;
        QAccessibleInterface *item = QAccessible::queryAccessibleInterface(card);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->role(), QAccessible::ListItem);
        EXPECT_TRUE(item->state().focusable);
        cards[item->text(QAccessible::Name).toStdString()] = card;
    }
    const ReleasesSnapshot snapshot = *page->board().snapshot();
    std::set<std::string> versions;
    for (const ReleasesSnapshot::Entry &entry : snapshot.entries)
        versions.insert("Release " + entry.version);
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(std::set<std::string>({cards.begin()->first, std::next(cards.begin())->first}), versions);

    // From one card Tab reaches the other, and Return opens it as a click.
    QWidget *start = cards.begin()->second;
    QWidget *target = std::next(cards.begin())->second;
    start->setFocus(Qt::TabFocusReason);
    QWidget *reached = start;
    for (int press = 0; press < 12 && reached != target; ++press) {
        testing::keyClick(reached, Qt::Key_Tab);
        reached = QApplication::focusWidget();
        if (reached == start)
            break;
    }
    ASSERT_EQ(reached, target);
    testing::keyClick(reached, Qt::Key_Return);
    ASSERT_TRUE(page->openRelease().has_value());
    const ReleasesSnapshot::Entry *opened = snapshot.entry(*page->openRelease());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ("Release " + opened->version, std::next(cards.begin())->first);
}

TEST_F(ReleasesPageTest, WithoutTheWorkWindowsThePeekOffersNoPopOut)
{
    open();
    const Release made = release({readyEpic("Checkout").id});
    SceneRegistry scenes;
    auto page = shownPage({&scenes, nullptr, nullptr});
    page->openEntry(made.id, false);
    ASSERT_TRUE(page->releaseWindow());
    EXPECT_FALSE(page->releaseWindow()->head()->popOutButton());
    EXPECT_TRUE(page->releaseWindow()->head()->closeButton());
}

TEST_F(ReleasesPageTest, TheReleasesSectionShowsThePageAndWithoutARecordNoPeekOpens)
{
    open();
    RecordingDocuments documents;
    LifecycleOverviewModel overview(clock);
    const WorkspaceSnapshot catalog;
    std::unique_ptr<QWidget> made(
        lifecycleSectionPages(documents)(*session, WorkspaceSection::releases, {overview, catalog}, nullptr));
    EXPECT_TRUE(qobject_cast<LifecycleReleasesPage *>(made.get()));

    // The root model has no project record.
    LifecycleReleasesPage page(*root, {});
    page.resize(900, 600);
    page.show();
    settle();
    EXPECT_FALSE(page.board().snapshot());
    EXPECT_FALSE(page.findChild<ReleasesBoard *>());
    page.openEntry(QUuid::createUuid(), false);
    page.showDeployment(QUuid::createUuid());
    EXPECT_FALSE(page.releaseWindow());
    EXPECT_FALSE(page.deploymentPopout());
    EXPECT_TRUE(page.openRelease()) << "the choice waits for a record and a snapshot";
}

// With a terminal open under the page at 1280×720 the release's pop-out
// has a few hundred pixels: its sidebar's title, rows and Start were drawn
// over each other. The sidebar scrolls instead, its parts whole.
TEST_F(ReleasesPageTest, AShortWindowScrollsItsSidebarInsteadOfDrawingItsPartsOverEachOther)
{
    open();
    ReleasesSnapshot snapshot = oneRelease("0.1.0");
    const ReleasesSnapshot::Entry entry = snapshot.entries[0];
    ReleaseWindow window(*root, nullptr, snapshot, entry.id, ReleaseSection::performance, false, {});
    window.resize(1000, 300);
    window.show();
    settle();
    QWidget *sidebar = window.findChild<QWidget *>(QStringLiteral("sidebar"));
    ASSERT_TRUE(sidebar);
    std::vector<QWidget *> parts;
    for (QObject *child : sidebar->children())
        if (auto *part = qobject_cast<QWidget *>(child); part && part->isVisibleTo(sidebar))
            parts.push_back(part);
    ASSERT_GE(parts.size(), 3u);
    std::sort(parts.begin(), parts.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    for (std::size_t index = 0; index < parts.size(); ++index) {
        SCOPED_TRACE(parts[index]->objectName().toStdString());
        // The epics' own list scrolls within what it is given.
        if (!qobject_cast<QScrollArea *>(parts[index]))
            EXPECT_GE(parts[index]->height(), parts[index]->sizeHint().height()) << "squeezed below its height";
        if (index > 0)
            EXPECT_GE(parts[index]->y(), parts[index - 1]->geometry().bottom()) << "drawn over the part above";
    }
    auto *scroll = qobject_cast<QScrollArea *>(sidebar->parentWidget()->parentWidget());
    ASSERT_TRUE(scroll);
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0) << "taller than the room it has, so it scrolls";
}

// The sidebar's sections are the only way to the release agent and the
// performance: Tab reaches each, Space opens it, and the keyboard stays on
// it as the sidebar is drawn anew around the section opened.
TEST_F(ReleasesPageTest, TheSidebarsSectionsAreTabStopsThatSpaceOpens)
{
    open();
    ReleasesSnapshot snapshot = oneRelease("0.1.0");
    ReleaseWindow window(*root, nullptr, snapshot, snapshot.entries[0].id, ReleaseSection::settings, false, {});
    window.resize(1000, 700);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(waitForWindowActive(&window));
    settle();
    // The sidebar drawn anew lets its old entries go a turn later.
    const auto section = [&window](const char *label) -> QWidget * {
        for (QWidget *entry : window.findChildren<QWidget *>(QStringLiteral("nav.") + QString::fromLatin1(label)))
            if (entry->isVisible())
                return entry;
        return nullptr;
    };
    struct Case {
        const char *label;
        ReleaseSection opens;
    };
    for (const Case &c : {Case{"Release agent", ReleaseSection::agent}, Case{"Performance", ReleaseSection::performance},
                          Case{"Settings", ReleaseSection::settings}}) {
        SCOPED_TRACE(c.label);
        QWidget *first = firstShownControl(window);
        ASSERT_TRUE(first);
        const std::vector<QWidget *> stops = tabStopsAfter(*first);
        ASSERT_TRUE(section(c.label));
        ASSERT_TRUE(section(c.label) == first || std::ranges::count(stops, section(c.label)) == 1)
            << "Tab never reaches it";
        section(c.label)->setFocus(Qt::TabFocusReason);
        testing::keyClick(section(c.label), Qt::Key_Space);
        settle();
        EXPECT_EQ(window.section(), c.opens);
        QWidget *focused = QApplication::focusWidget();
        EXPECT_EQ(focused, section(c.label))
            << "the keyboard left the section it opened for "
            << (focused ? std::string(focused->metaObject()->className()) + " " + focused->objectName().toStdString()
                        : std::string("nothing"));
    }
}

TEST_F(ReleasesPageTest, TheWindowOffersWhatTheReleasesStateAllowsAndSaysWhenItIsGone)
{
    open();
    ReleasesSnapshot snapshot = oneRelease("1.0.0");
    const ReleasesSnapshot::Entry entry = snapshot.entries[0];
    // The root model has no engine to act through.
    ReleaseWindow window(*root, nullptr, snapshot, entry.id, ReleaseSection::performance, false, {});
    window.resize(1000, 700);
    window.show();
    QAbstractButton *start = button(window, QStringLiteral("start"));
    ASSERT_TRUE(start);
    EXPECT_FALSE(start->isEnabled()) << "a release without epics cannot start";
    EXPECT_EQ(start->toolTip(), QStringLiteral("Add an epic first."));
    auto *waits = window.findChild<QLabel *>(QStringLiteral("startWaits"));
    ASSERT_TRUE(waits) << "the disabled Start says why";
    EXPECT_EQ(waits->text(), QStringLiteral("Add an epic first."));
    EXPECT_TRUE(waits->isVisible());
    ASSERT_TRUE(button(window, QStringLiteral("delete")));
    EXPECT_TRUE(button(window, QStringLiteral("delete"))->isEnabled());
    button(window, QStringLiteral("delete"))->click();
    EXPECT_EQ(window.error(), QStringLiteral("The project's record is not open."));
    EXPECT_FALSE(window.working());

    snapshot.entries[0].started = true;
    window.setSnapshot(snapshot);
    EXPECT_TRUE(button(window, QStringLiteral("stop")));
    EXPECT_FALSE(button(window, QStringLiteral("start")));

    snapshot.entries[0].column = ReleasesSnapshot::Entry::Column::released;
    window.setSnapshot(snapshot);
    EXPECT_FALSE(button(window, QStringLiteral("stop")));
    EXPECT_FALSE(button(window, QStringLiteral("delete")));

    snapshot.entries.clear();
    window.setSnapshot(snapshot);
    settle();
    auto *issue = window.findChild<LifecycleRecordIssue *>();
    ASSERT_TRUE(issue);
    EXPECT_EQ(issue->text().text(), QStringLiteral("This release is no longer in the record."));
}

TEST_F(ReleasesPageTest, TheReleasesOwnWindowChecksItsProjectAndClosesOnDelete)
{
    open();
    const Release made = release({readyEpic("Checkout").id});
    WorkPopoutTarget elsewhere;
    elsewhere.project = "/nowhere/else";
    elsewhere.release = made.id;
    ReleasePopoutWindow other(*session, elsewhere, {});
    other.show();
    settle();
    EXPECT_EQ(other.body(), ReleasePopoutWindow::Body::notOpen);
    ASSERT_TRUE(other.findChild<LifecycleRecordIssue *>());
    EXPECT_EQ(other.findChild<LifecycleRecordIssue *>()->text().text(), QStringLiteral("Its project is not open."));

    WorkPopoutTarget target;
    target.project = project.string();
    target.release = made.id;
    auto *own = new ReleasePopoutWindow(*session, target, {});
    QPointer<ReleasePopoutWindow> alive(own);
    own->setAttribute(Qt::WA_DeleteOnClose);
    own->resize(1240, 860);
    own->show();
    ASSERT_TRUE(waitUntil([&] { return own->body() == ReleasePopoutWindow::Body::release; }));
    ASSERT_TRUE(own->release() && own->release()->head());
    EXPECT_TRUE(own->release()->head()->windowed());
    EXPECT_EQ(own->release()->section(), ReleaseSection::agent);
    button(*own->release(), QStringLiteral("delete"))->click();
    EXPECT_TRUE(waitUntil([&] { return !alive; })) << "a deleted release closes its window";
    EXPECT_FALSE(fetched(made.id));
}

TEST_F(ReleasesPageTest, TheProjectWindowsReleasesTabMakesAReleaseAndOpensItsCard)
{
    open();
    RecordingDocuments documents;
    SceneRegistry scenes;
    ConversationViewFixture host{clock, hub, {}};
    host.motion.set(true);
    ConversationGit git{clock};
    auto view = std::make_unique<WorkspaceView>(*session, host.services, scenes, git);
    view->setSectionPages(lifecycleSectionPages(documents, {&scenes, &host.services, &host.motion}));
    view->resize(1300, 860);
    view->show();
    settle();
    session->setSection(WorkspaceSection::releases);
    settle();
    auto *page = qobject_cast<LifecycleReleasesPage *>(view->page());
    ASSERT_NE(page, nullptr) << "the Releases tab shows the Releases page";
    ASSERT_TRUE(waitUntil([&] { return page->board().snapshot().has_value(); }));

    QAbstractButton *creating = button(*page, QStringLiteral("newRelease"));
    ASSERT_TRUE(creating);
    creating->click();
    ASSERT_TRUE(page->dialog());
    page->dialog()->createButton().click();
    ASSERT_TRUE(waitUntil([&] { return page->openRelease().has_value(); }));
    const QUuid made = *page->openRelease();
    EXPECT_TRUE(fetched(made));
    page->closeRelease();
    EXPECT_FALSE(page->releaseWindow());

    ASSERT_TRUE(boardShows(*page, [&](const ReleasesSnapshot &s) { return s.entry(made) != nullptr; }));
    settle();
    CardFrame *card = nullptr;
    for (CardFrame *found : page->findChildren<CardFrame *>(QStringLiteral("releaseCard")))
        if (found->isVisibleTo(page))
            card = found;
    ASSERT_TRUE(card);
    testing::mouseClick(card, Qt::LeftButton);
    EXPECT_EQ(page->openRelease(), made);
    EXPECT_EQ(page->section(), ReleaseSection::settings) << "a release not started opens on its settings";
    EXPECT_TRUE(page->releaseWindow());
}

TEST_F(ReleasesPageTest, TheBoardIsBuiltOncePerSnapshotNotOncePerPublication)
{
    open();
    release({readyEpic("Checkout").id});
    LifecycleReleasesPage page(*session, {});
    // The boards built, counted as each publication finds them: one it
    // replaces is only deleted later, so each is met while it lives.
    int built = 0;
    int publications = 0;
    QObject::connect(&page.board().loading(), &LifecycleLoading::published, &page, [&] {
        ++publications;
        for (ReleasesBoard *board : page.findChildren<ReleasesBoard *>())
            if (!board->property("counted").toBool()) {
                board->setProperty("counted", true);
                ++built;
            }
    });
    page.resize(1300, 860);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return page.board().snapshot().has_value() && publications >= 2; }));
    EXPECT_EQ(built, 1) << "a load publishes its snapshot, then its cleared issue: one board for both";

    // A reload that finds the same record publishes again and keeps the board.
    const int before = publications;
    runTask(page.board().load(session->record(), project));
    ASSERT_GT(publications, before);
    settle();
    EXPECT_EQ(built, 1);
    EXPECT_EQ(page.findChildren<ReleasesBoard *>().size(), 1);

    // Something new still builds it again. The new epic and its release are
    // several commits, and a reload may land between two of them and find
    // something new too, so the board is built at least once more.
    release({readyEpic("Search").id});
    ASSERT_TRUE(boardShows(page, [](const ReleasesSnapshot &snapshot) { return snapshot.entries.size() == 2; }));
    EXPECT_GE(built, 2);
}

// The board is made anew for every new snapshot. The keyboard focus on a
// card (or on a control of one) stays on that card, found by its release or
// epic, and on its column when the card is gone: never on nothing, nor on
// whatever follows the board.
TEST_F(ReleasesPageTest, AReloadKeepsTheFocusOnTheSameCardOrElseItsColumn)
{
    open();
    const Release checkout = release({readyEpic("Checkout").id});
    const Release search = release({readyEpic("Search").id}, ReleaseKind::maintenance);
    const Epic billing = readyEpic("Billing");
    auto page = shownPage();
    ASSERT_TRUE(boardShows(*page, [](const ReleasesSnapshot &s) { return s.entries.size() == 2 && s.ready.size() == 1; }));
    page->activateWindow();
    ASSERT_TRUE(waitForWindowActive(page.get()));
    const auto shownBoard = [&] { return ReleasesPageTest::shownBoard(*page); };
    // Waits for a board made after `old`, once the snapshot passes `test`.
    const auto redrawn = [&](ReleasesBoard *old, const std::function<bool(const ReleasesSnapshot &)> &test) {
        const QPointer<ReleasesBoard> before(old);
        return boardShows(*page, test) && waitUntil([&] { return shownBoard() && shownBoard() != before; });
    };
    int ready = 1;
    const auto oneMoreReady = [&](const std::string &title) {
        readyEpic(title);
        const std::size_t count = std::size_t(++ready);
        return [count](const ReleasesSnapshot &s) { return s.ready.size() == count; };
    };

    // A release's card.
    ReleasesBoard *board = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        board = shownBoard();
        return board && board->card(search.id) && board->card(billing.id);
    })) << "the board of the last publication";
    board->card(search.id)->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(redrawn(board, oneMoreReady("Docs")));
    // A reload may follow for each of the epic's writes: the board shown
    // last holds the focus.
    const auto focusOn = [&](const std::function<QWidget *(ReleasesBoard &)> &control) {
        return waitUntil([&] {
            ReleasesBoard *shown = shownBoard();
            return shown && control(*shown) && QApplication::focusWidget() == control(*shown);
        });
    };
    EXPECT_TRUE(focusOn([&](ReleasesBoard &shown) { return shown.card(search.id); })) << "the same release's card";

    // The "Release" button on a ready epic's card.
    board = shownBoard();
    const auto billingButton = [&](ReleasesBoard &shown) -> QWidget * {
        QWidget *card = shown.card(billing.id);
        return card ? card->findChild<QPushButton *>() : nullptr;
    };
    ASSERT_TRUE(billingButton(*board));
    billingButton(*board)->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(redrawn(board, oneMoreReady("Export")));
    EXPECT_TRUE(focusOn(billingButton)) << "the same epic's button";

    // A card that leaves the board hands the focus to its column: the other
    // planned release.
    board = shownBoard();
    board->card(checkout.id)->setFocus(Qt::TabFocusReason);
    runTask(store().perform([id = checkout.id](StoreSession &session) {
        deleteRelease(session, id);
        return true;
    }));
    ASSERT_TRUE(redrawn(board, [](const ReleasesSnapshot &s) { return s.entries.size() == 1; }));
    EXPECT_FALSE(shownBoard()->card(checkout.id));
    EXPECT_TRUE(focusOn([&](ReleasesBoard &shown) { return shown.card(search.id); }))
        << "the first card of the column it was in";
}

// The board made anew gives the card (or its control) the focus as the old
// one had it: ringed where the keyboard had put it there, without a ring
// where the person had clicked.
TEST_F(ReleasesPageTest, TheFocusKeptThroughAReloadIsRingedOnlyWhereTheKeyboardHadPutIt)
{
    const FocusRing ring;
    open();
    const Release search = release({readyEpic("Search").id}, ReleaseKind::maintenance);
    const Epic billing = readyEpic("Billing");
    auto page = shownPage();
    page->activateWindow();
    ASSERT_TRUE(waitForWindowActive(page.get()));
    const auto shownBoard = [&] { return ReleasesPageTest::shownBoard(*page); };
    struct Control {
        const char *name;
        std::function<QWidget *(ReleasesBoard &)> find;
    };
    const Control controls[] = {
        {"a release's card", [&](ReleasesBoard &shown) { return shown.card(search.id); }},
        {"a ready epic's Release button",
         [&](ReleasesBoard &shown) -> QWidget * {
             QWidget *card = shown.card(billing.id);
             return card ? card->findChild<QPushButton *>() : nullptr;
         }},
    };
    int added = 0;
    for (const Control &control : controls)
        for (const Qt::FocusReason reason : {Qt::MouseFocusReason, Qt::TabFocusReason}) {
            const bool keyboard = reason == Qt::TabFocusReason;
            SCOPED_TRACE(std::string(control.name) + (keyboard ? ", the keyboard" : ", a click"));
            ReleasesBoard *board = nullptr;
            ASSERT_TRUE(waitUntil([&] {
                board = shownBoard();
                return board && control.find(*board);
            }));
            // As the person puts it there, from wherever it was.
            if (QWidget *before = QApplication::focusWidget())
                before->clearFocus();
            control.find(*board)->setFocus(reason);
            ASSERT_EQ(ring.ringed() == QApplication::focusWidget(), keyboard);
            const QPointer<ReleasesBoard> before(board);
            readyEpic("More " + std::to_string(++added));
            ASSERT_TRUE(waitUntil([&] {
                ReleasesBoard *shown = shownBoard();
                return shown && shown != before && control.find(*shown)
                    && QApplication::focusWidget() == control.find(*shown);
            }));
            EXPECT_EQ(ring.ringed() == QApplication::focusWidget(), keyboard);
        }
}

TEST_F(ReleasesPageTest, AnEpicsTitleShowsAsWrittenOnTheBoardAndInTheReleaseWindow)
{
    // What an agent may write: Qt would draw it bold and read the image's
    // file, on the main thread, wherever it takes the text for markup.
    const QString written = QStringLiteral("<b>Checkout</b> <img src=\"/nowhere/agent.png\">");
    open();
    const Epic held = readyEpic(written.toStdString());
    readyEpic(written.toStdString() + " again");
    const Release made = release({held.id});
    auto page = shownPage();
    settle();
    EXPECT_EQ(markupShownUnder(*page, written).join(QStringLiteral("; ")).toStdString(), "");
    page->openEntry(made.id, false);
    ASSERT_TRUE(page->releaseWindow());
    ReleaseWindow &window = *page->releaseWindow();
    settle();
    EXPECT_EQ(markupShownUnder(window, written).join(QStringLiteral("; ")).toStdString(), "");
    EXPECT_GE(toolTipsShowing(window, written), 1);
}

} // namespace
} // namespace quorl::testing
