#include "conversation_tools_fixture.h"

#include "lifecycle/engine/releases/releases_board_model.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_shared.h"
#include "conversations/conversation_git.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/pages/lifecycle_section_pages.h"
#include "lifecycle/views/card_frame.h"
#include "shell/views/workspace_view.h"
#include "support/views/conversation_view_fixture.h"
#include "lifecycle/pages/releases/deployment_popout.h"
#include "lifecycle/pages/releases/epic_release_pointer_view.h"
#include "lifecycle/pages/releases/lifecycle_releases_page.h"
#include "lifecycle/pages/releases/new_release_dialog.h"
#include "lifecycle/pages/releases/release_panes.h"
#include "lifecycle/pages/releases/release_popout_window.h"
#include "lifecycle/pages/releases/release_settings_pane.h"
#include "lifecycle/pages/releases/release_window.h"
#include "lifecycle/views/elided_label.h"
#include "lifecycle/views/lifecycle_record_issue.h"
#include "lifecycle/views/release_cards.h"
#include "lifecycle/views/releases_board.h"
#include "lifecycle/views/work_pane_header.h"
#include "lifecycle/views/work_peek.h"
#include "lifecycle/views/work_popout_head.h"
#include "lifecycle/views/work_popout_target.h"
#include "platform/views/scene_registry.h"
#include "record/queries/stage_completion.h"
#include "record/releases/deployment_operations.h"
#include "record/releases/release.h"
#include "record/releases/release_composition_operations.h"
#include "record/releases/release_epic.h"
#include "record/releases/release_queries.h"
#include "record/types/epic.h"
#include "record/types/item.h"
#include "core/search_fold.h"
#include "support/git_setup.h"
#include "support/views/recording_documents.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <fstream>
#include <sstream>

namespace quorl::testing {
namespace {

class ReleasesPageTest : public ConversationToolsTest {
protected:
    // The snapshot reads the project's tags from git.
    void SetUp() override
    {
        ConversationToolsTest::SetUp();
        setUpGit(project, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
        writeTestFile(project / "README.md", "# Shop\n");
        setUpGit(project, {QStringLiteral("add"), QStringLiteral("README.md")});
        setUpGit(project, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("Start")});
    }

    // An epic whose gate went green and that no release holds.
    Epic readyEpic(const std::string &title)
    {
        const Item plan = runTask(store().insert(itemRecord("Plan for " + title)));
        Epic epic = epicRecord(title);
        epic.itemID = plan.id;
        epic.signedOffAt = clock.now();
        epic.buildStartedAt = clock.now();
        epic = runTask(store().insert(std::move(epic)));
        runTask(store().insert(StageCompletion(Stage::epic(EpicStage::gate), epic.id, clock.now(), Party::quorl())));
        return epic;
    }

    Release release(std::vector<QUuid> epics, ReleaseKind kind = ReleaseKind::minor)
    {
        return runTask(store().perform(
            [epics, kind](StoreSession &session) { return createRelease(session, kind, epics); }));
    }

    Deployment deployment(const std::string &name)
    {
        return runTask(store().perform([name](StoreSession &session) {
            return setDeployment(session, name, "make " + name, std::nullopt, std::nullopt, std::nullopt);
        }));
    }

    std::vector<QUuid> epicsOf(const QUuid &releaseID)
    {
        std::vector<QUuid> ids;
        for (const ReleaseEpic &link : runTask(store().perform(
                 [releaseID](StoreSession &session) { return epicsOfRelease(session, releaseID); })))
            ids.push_back(link.epicID);
        return ids;
    }

    std::vector<std::string> deploymentsOf(const QUuid &releaseID)
    {
        std::vector<std::string> names;
        for (const Deployment &found : runTask(store().perform(
                 [releaseID](StoreSession &session) { return deploymentsOfRelease(session, releaseID); })))
            names.push_back(found.name);
        std::sort(names.begin(), names.end());
        return names;
    }

    std::optional<Release> fetched(const QUuid &id) { return runTask(store().fetch<Release>(id)); }

    std::unique_ptr<LifecycleReleasesPage> shownPage(LifecycleReleasesPage::Services services = {})
    {
        auto page = std::make_unique<LifecycleReleasesPage>(*session, services);
        page->resize(1300, 860);
        page->show();
        EXPECT_TRUE(waitUntil([&] { return page->board().snapshot().has_value(); }))
            << page->board().issue().value_or("no issue");
        return page;
    }

    // Waits for the board to hold a snapshot that passes `test`.
    bool boardShows(LifecycleReleasesPage &page, const std::function<bool(const ReleasesSnapshot &)> &test)
    {
        return waitUntil([&] { return page.board().snapshot() && test(*page.board().snapshot()); });
    }

    // The first shown button of that name: a redrawn row leaves its old
    // buttons hidden until the event loop deletes them, and shows its new
    // ones from the event loop.
    static QAbstractButton *button(QWidget &owner, const QString &name)
    {
        settle();
        for (QAbstractButton *found : owner.findChildren<QAbstractButton *>(name))
            if (found->isVisibleTo(&owner))
                return found;
        return nullptr;
    }

    static void settle()
    {
        for (int n = 0; n < 20; ++n)
            QCoreApplication::processEvents();
    }
};

TEST_F(ReleasesPageTest, TheDialogCreatesAReleaseAndTheReleaseOpensOnItsSettings)
{
    open();
    const Epic epic = readyEpic("Checkout");
    auto page = shownPage();
    ASSERT_TRUE(boardShows(*page, [](const ReleasesSnapshot &s) { return s.ready.size() == 1; }));

    page->requestRelease(epic.id);
    NewReleaseDialog *dialog = page->dialog();
    ASSERT_TRUE(dialog);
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
    QTest::keyClick(&dialog, Qt::Key_Escape);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_FALSE(finished[0]);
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
    QTest::keyClicks(popout->deployField(), QStringLiteral(" FAST=1 "));
    QTest::keyClicks(popout->smokeField(), QStringLiteral("  "));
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
    QTest::keyClicks(popout->deployField(), QStringLiteral(" \t"));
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


// Each labelled widget's text; a count asking for attention is a badge.
QStringList releasesColumnTexts(QWidget &board, const QString &name)
{
    QStringList texts;
    for (QWidget *widget : board.findChildren<QWidget *>(name)) {
        if (auto *label = qobject_cast<QLabel *>(widget))
            texts << label->text();
        else if (auto *elided = qobject_cast<ElidedLabel *>(widget))
            texts << elided->text();
        else
            texts << QStringLiteral("badge");
    }
    return texts;
}

TEST(ReleasesBoardTest, ColumnsCountWhatTheSearchShowsAndSayWhyTheyAreEmpty)
{
    ReleasesSnapshot snapshot;
    snapshot.now = Date(std::chrono::hours(1000));
    snapshot.lastRelease = "0.9.0";
    snapshot.deployments = {Deployment("staging", 1, "make staging"), Deployment("production", 2, "make prod")};
    snapshot.live[snapshot.deployments[1].id] = "0.9.0";
    snapshot.ready.push_back({QUuid::createUuid(), "Gift cards", snapshot.now - std::chrono::seconds(90)});
    ReleasesSnapshot::Entry planned;
    planned.id = QUuid::createUuid();
    planned.version = "1.0.0";
    planned.lines.push_back({QUuid::createUuid(), "Café checkout", 1, "Ready", ReleasesSnapshot::Line::Tone::plain});
    planned.deployments = {snapshot.deployments[1].id, snapshot.deployments[0].id};
    ReleasesSnapshot::Entry empty;
    empty.id = QUuid::createUuid();
    empty.version = "1.1.0";
    snapshot.entries = {planned, empty};

    struct Case {
        const char *query;
        std::vector<const char *> counts;
        std::vector<const char *> notes;
    };
    const auto texts = [](const std::vector<const char *> &words) {
        QStringList list;
        for (const char *word : words)
            list << QString::fromUtf8(word);
        return list;
    };
    const Case cases[] = {
        {"", {"badge", "2", "0", "0"},
         {"Nothing is being released. One release is under way at a time.",
          "Last release v0.9.0, before Quorl released."}},
        {"cafe", {"0", "1", "0", "0"},
         {"No ready epic is waiting for a release.", "Nothing is being released. One release is under way at a time.",
          "Last release v0.9.0, before Quorl released."}},
    };
    for (const Case &c : cases) {
        const QString query = QString::fromUtf8(c.query);
        ReleasesBoard board(snapshot, [&](const std::string &text) { return foldedContains(text, query); }, {}, {});
        EXPECT_EQ(releasesColumnTexts(board, QStringLiteral("columnCount")), texts(c.counts)) << c.query;
        QStringList notes;
        for (ColumnNote *note : board.findChildren<ColumnNote *>())
            notes << note->text();
        EXPECT_EQ(notes, texts(c.notes)) << c.query;
    }
    ReleasesBoard board(snapshot, [](const std::string &) { return true; }, {}, {});
    EXPECT_EQ(releasesColumnTexts(board, QStringLiteral("since")), QStringList{QStringLiteral("1m")});
    // The deployments follow the project's order, whatever the release lists.
    EXPECT_EQ(releasesColumnTexts(board, QStringLiteral("deployments")),
              (QStringList{QStringLiteral("staging · production"), QStringLiteral("main only")}));
    EXPECT_EQ(releasesColumnTexts(board, QStringLiteral("noEpics")), QStringList{QStringLiteral("No epics yet")});

    snapshot.lastRelease.reset();
    EXPECT_EQ(ReleasesBoard::releasedNote(snapshot), QStringLiteral("Nothing released yet."));
    EXPECT_EQ(LiveNote::label(snapshot.deployments[1], snapshot), QStringLiteral("production 0.9.0"));
    EXPECT_EQ(LiveNote::help(snapshot.deployments[1], snapshot), QStringLiteral("‘production’ runs 0.9.0"));
    EXPECT_EQ(LiveNote::label(snapshot.deployments[0], snapshot), QStringLiteral("staging"));
    EXPECT_EQ(LiveNote::help(snapshot.deployments[0], snapshot),
              QStringLiteral("‘staging’: nothing released there through Quorl yet. Open it for its deploy and smoke "
                             "commands"));
}

TEST_F(ReleasesPageTest, TheEpicReleasePointerOpensReleasesOrNamesItsReleaseAsText)
{
    open();
    const QUuid release = QUuid::createUuid();
    struct Case {
        EpicReleasePointer pointer;
        const char *text;
        const char *help;
    };
    const Case cases[] = {
        {EpicReleasePointer::inRelease(release, "1.2.0"), "In 1.2.0", "Open this release"},
        {EpicReleasePointer::released(release, "1.1.0"), "Released in 1.1.0", "Open this release"},
        {EpicReleasePointer::none(), "Open Releases", "Ready and in no release: a release is made on Releases"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(EpicReleasePointerView::text(c.pointer), QString::fromUtf8(c.text));
        EXPECT_EQ(EpicReleasePointerView::help(c.pointer), QString::fromUtf8(c.help));
    }

    SceneRegistry scenes;
    EpicReleasePointerView inRelease(*session, EpicReleasePointer::inRelease(release, "1.2.0"), &scenes);
    EXPECT_FALSE(inRelease.clickable()) << "no work window to open yet";

    EpicReleasePointerView none(*session, EpicReleasePointer::none(), &scenes);
    ASSERT_TRUE(none.clickable());
    none.activate();
    EXPECT_EQ(session->section(), WorkspaceSection::releases);
    std::ifstream saved(state / "workspace.json");
    std::stringstream text;
    text << saved.rdbuf();
    EXPECT_NE(text.str().find("releases"), std::string::npos) << "the section is saved with the workspace";
    EXPECT_TRUE(scenes.windows(QStringLiteral("lifecycle-work")).empty());
}

TEST_F(ReleasesPageTest, TheReleasesSectionShowsThePageAndWithoutARecordNoPeekOpens)
{
    open();
    RecordingDocuments documents;
    std::unique_ptr<QWidget> made(lifecycleSectionPages(documents)(*session, WorkspaceSection::releases, nullptr));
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

TEST(ReleasePerformancePaneTest, FiguresAndTheBarFollowTheEntry)
{
    const Date now(std::chrono::hours(2000));
    struct Case {
        std::optional<double> secondsAgo;
        const char *underWay;
    };
    const Case cases[] = {{std::nullopt, "—"}, {45, "45s"}, {600, "10m"}, {5400, "1h 30m"}};
    for (const Case &c : cases) {
        ReleasesSnapshot::Entry entry;
        entry.started = true;
        if (c.secondsAgo)
            entry.startedAt = now - std::chrono::milliseconds(std::int64_t(*c.secondsAgo * 1000));
        EXPECT_EQ(ReleasePerformancePane::underWay(entry, now), QString::fromUtf8(c.underWay));
    }
    ReleasesSnapshot::Entry entry;
    entry.started = true;
    EXPECT_TRUE(ReleasePerformancePane::bars(entry).empty());
    EXPECT_EQ(ReleasePerformancePane::scale({}), 1);
    for (const auto &[seconds, scale] : std::vector<std::pair<double, double>>{{0, 1}, {0.5, 1}, {600, 600}}) {
        entry.testSeconds = seconds;
        EXPECT_EQ(ReleasePerformancePane::scale(ReleasePerformancePane::bars(entry)), scale) << seconds;
    }
    entry.testsRunning = true;
    entry.testsRun = 1234;
    ReleasePerformancePane pane(entry, now);
    const QStringList values = [&] {
        QStringList texts;
        for (QLabel *label : pane.findChildren<QLabel *>(QStringLiteral("value")))
            texts << label->text();
        return texts;
    }();
    EXPECT_EQ(values, (QStringList{QStringLiteral("—"), QStringLiteral("—"), QStringLiteral("1234")}));
    EXPECT_EQ(pane.findChild<QLabel *>(QStringLiteral("duration"))->text(), QStringLiteral("10m…"));

    entry.started = false;
    ReleasePerformancePane notYet(entry, now);
    EXPECT_EQ(notYet.findChild<QLabel *>(QStringLiteral("line"))->text(),
              QStringLiteral("The numbers start with the release."));
    EXPECT_FALSE(notYet.findChild<QLabel *>(QStringLiteral("duration")));
}

TEST_F(ReleasesPageTest, TheAgentPaneSaysWhyItHasNoConversation)
{
    open();
    ReleasesSnapshot::Entry entry;
    entry.version = "1.2.0";
    struct Case {
        std::optional<QUuid> agent;
        const char *note;
        const char *line;
    };
    const Case cases[] = {{std::nullopt, "not started", "Starts with the release."},
                          {QUuid::createUuid(), "its conversation is not in this app", "Not in this app."}};
    for (const Case &c : cases) {
        entry.agent = c.agent;
        ReleaseAgentPane pane(*session, entry, EmbeddedPopOut::alone(), nullptr);
        auto *header = pane.findChild<WorkPaneHeader *>();
        ASSERT_TRUE(header);
        EXPECT_EQ(header->label()->text(), QStringLiteral("Release agent · 1.2.0"));
        EXPECT_EQ(header->note()->text(), QString::fromUtf8(c.note));
        EXPECT_EQ(pane.findChild<QLabel *>(QStringLiteral("line"))->text(), QString::fromUtf8(c.line));
        EXPECT_FALSE(pane.conversation());
    }
}

TEST_F(ReleasesPageTest, TheWindowOffersWhatTheReleasesStateAllowsAndSaysWhenItIsGone)
{
    open();
    ReleasesSnapshot snapshot;
    ReleasesSnapshot::Entry entry;
    entry.id = QUuid::createUuid();
    entry.version = "1.0.0";
    entry.branch = "release/1.0.0";
    snapshot.entries = {entry};
    // The root model has no engine to act through.
    ReleaseWindow window(*root, nullptr, snapshot, entry.id, ReleaseSection::performance, false, {});
    window.resize(1000, 700);
    window.show();
    QAbstractButton *start = button(window, QStringLiteral("start"));
    ASSERT_TRUE(start);
    EXPECT_FALSE(start->isEnabled()) << "a release without epics cannot start";
    EXPECT_EQ(start->toolTip(), QStringLiteral("Add an epic first."));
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
    QTest::mouseClick(card, Qt::LeftButton);
    EXPECT_EQ(page->openRelease(), made);
    EXPECT_EQ(page->section(), ReleaseSection::settings) << "a release not started opens on its settings";
    EXPECT_TRUE(page->releaseWindow());
}

TEST_F(ReleasesPageTest, TheAgentPaneEmbedsTheFirstRuntimeOfItsAgentOnceItJoinsTheList)
{
    open();
    ConversationViewFixture host{clock, hub, {}};
    Conversation record = Conversation::create(Provider::claude, project.string(), clock.now());
    record.role = ConversationRole::releaseAgent;
    auto first = std::make_shared<ConversationRuntime>(record, clock);
    auto second = std::make_shared<ConversationRuntime>(record, clock);
    ReleasesSnapshot::Entry entry;
    entry.version = "1.2.0";
    entry.agent = record.id;
    ReleaseAgentPane pane(*session, entry, EmbeddedPopOut::alone(), &host.services);
    pane.resize(800, 600);
    pane.show();
    EXPECT_FALSE(pane.conversation());

    RuntimeList list = session->shared().conversations();
    const RuntimeList before = list;
    list.push_back(first);
    list.push_back(second);
    session->shared().setConversations(list);
    ASSERT_TRUE(waitUntil([&] { return pane.conversation() != nullptr; }));
    EXPECT_EQ(pane.conversation()->runtime(), first);

    session->shared().setConversations(before);
    EXPECT_TRUE(waitUntil([&] { return pane.conversation() == nullptr; }));
    EXPECT_EQ(pane.findChild<QLabel *>(QStringLiteral("line"))->text(), QStringLiteral("Not in this app."));
}

TEST_F(ReleasesPageTest, TheSettingsPaneShowsTheReleaseAndRefusesChangesOnceItStarted)
{
    open();
    const Release made = release({readyEpic("Checkout").id});
    auto page = shownPage();
    ASSERT_TRUE(boardShows(*page, [&](const ReleasesSnapshot &s) { return s.entry(made.id) != nullptr; }));
    const ReleasesSnapshot snapshot = *page->board().snapshot();
    const ReleasesSnapshot::Entry entry = *snapshot.entry(made.id);
    ReleaseSettingsPane pane(session->record(), snapshot, entry);
    const auto text = [&](const char *name) { return pane.findChild<QLabel *>(QString::fromLatin1(name))->text(); };
    EXPECT_EQ(text("noDeployments"), QStringLiteral("No deployments: main and the tag only."));
    EXPECT_EQ(text("startsFrom"), QStringLiteral("main"));
    EXPECT_EQ(text("version"), QString::fromStdString(entry.version) + QStringLiteral("  the project's first"));
    EXPECT_EQ(pane.findChild<WorkPaneHeader *>()->note()->text(), QStringLiteral("settled when it starts"));

    // Started elsewhere while the pane still shows it planned.
    runTask(dynamic_cast<LifecycleEngine *>(session->agentTools())->startRelease(made.id));
    pane.chooseKind(ReleaseKind::major);
    ASSERT_TRUE(waitUntil([&] { return pane.error().has_value(); }));
    EXPECT_EQ(*pane.error(),
              QStringLiteral("A release's settings are settled when it starts; stop it to change them."));
    EXPECT_EQ(fetched(made.id)->kind, ReleaseKind::minor);

    runTask(dynamic_cast<LifecycleEngine *>(session->agentTools())->stopRelease(made.id));
    pane.chooseKind(ReleaseKind::major);
    ASSERT_TRUE(waitUntil([&] { return !pane.error().has_value(); })) << "a change that succeeds clears the line";
    EXPECT_EQ(fetched(made.id)->kind, ReleaseKind::major);

    ReleasesSnapshot::Entry started = entry;
    started.started = true;
    pane.setSnapshot(snapshot, started);
    EXPECT_EQ(pane.findChild<WorkPaneHeader *>()->note()->text(),
              QStringLiteral("settled when it started · stop it to change them"));
    EXPECT_FALSE(pane.findChild<QWidget *>(QStringLiteral("kind"))->isEnabled());
    EXPECT_FALSE(pane.findChild<QWidget *>(QStringLiteral("deploys"))->isEnabled());
}

TEST_F(ReleasesPageTest, ADeploymentGoneFromTheRecordSaysSo)
{
    open();
    ReleasesSnapshot snapshot;
    bool closed = false;
    DeploymentPopout popout(session->record(), snapshot, QUuid::createUuid(), [&] { closed = true; });
    EXPECT_EQ(popout.title(), QStringLiteral("Deployment"));
    ASSERT_TRUE(popout.findChild<LifecycleRecordIssue *>());
    EXPECT_EQ(popout.findChild<LifecycleRecordIssue *>()->text().text(),
              QStringLiteral("This deployment is no longer in the record."));
    EXPECT_FALSE(popout.deployField());
    QAbstractButton *close = popout.findChild<QAbstractButton *>(QStringLiteral("close"));
    ASSERT_TRUE(close);
    EXPECT_EQ(close->shortcut(), QKeySequence(Qt::Key_Escape));
    close->click();
    EXPECT_TRUE(closed);
}

} // namespace
} // namespace quorl::testing
