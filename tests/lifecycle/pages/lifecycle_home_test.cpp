#include "app/model/app_model.h"
#include "app/project_window_target.h"
#include "app/workspace_catalog.h"
#include "conversation_tools_fixture.h"
#include "conversations/conversation_git.h"
#include "governance/coverage/coverage_scan.h"
#include "lifecycle/engine/snapshot/lifecycle_overview_model.h"
#include "lifecycle/models/work_route.h"
#include "lifecycle/pages/home/coverage_panel.h"
#include "lifecycle/pages/home/housekeeping_list.h"
#include "lifecycle/pages/home/lifecycle_home.h"
#include "lifecycle/pages/lifecycle_section_pages.h"
#include "lifecycle/views/lifecycle_record_issue.h"
#include "lifecycle/views/lifecycle_table.h"
#include "lifecycle/views/project_manager_command.h"
#include "platform/views/scene_registry.h"
#include "record/project_store.h"
#include "record/types/input.h"
#include "record_builders.h"
#include "shell/project_window/workspace_view.h"
#include "support/run_task.h"
#include "support/user_input.h"
#include "support/views/conversation_view_fixture.h"
#include "support/views/page_in_window.h"
#include "support/views/recording_documents.h"
#include "support/wait_until.h"
#include "widgets/tables/table_cells.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>

#include <algorithm>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

NeedsYouRow homeRow(InputKind kind, bool soon = false, std::optional<QUuid> item = std::nullopt)
{
    NeedsYouRow row;
    row.id = QUuid::createUuid();
    row.kind = kind;
    row.what = "Check the checkout page";
    row.soon = soon;
    row.item = item;
    row.inputIDs = {row.id};
    return row;
}

void homeSettle()
{
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    // The sections a rebuild replaced go now, not on the next loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void homeClearRoute()
{
    WorkRoute &route = WorkRoute::shared();
    route.setItem(std::nullopt);
    route.setItemSection(std::nullopt);
    route.setProjectManager(std::nullopt);
}

TEST(LifecycleHomeRules, TheCountSaysWhatCanWaitAndTheColumnsMeetAtNineHundred)
{
    struct Case {
        std::vector<bool> soon;
        std::string count;
    };
    const std::vector<Case> counts{
        {{}, "0"}, {{false, false}, "2"}, {{false, true, false}, "2 \u00b7 1 soon"}, {{true, true}, "0 \u00b7 2 soon"}};
    for (const Case &each : counts) {
        std::vector<NeedsYouRow> rows;
        for (bool soon : each.soon)
            rows.push_back(homeRow(InputKind::answer, soon));
        EXPECT_EQ(LifecycleHome::needsYouCount(rows), each.count);
    }

    EXPECT_TRUE(LifecycleHome::sideBySide(900));
    EXPECT_TRUE(LifecycleHome::sideBySide(1382.4));
    EXPECT_FALSE(LifecycleHome::sideBySide(899.9));

    const std::vector<std::pair<GoingOn::State, WorkspaceSection>> pages{
        {GoingOn::State::exploring, WorkspaceSection::planning},
        {GoingOn::State::coding, WorkspaceSection::stories},
        {GoingOn::State::gate, WorkspaceSection::tests},
        {GoingOn::State::releasing, WorkspaceSection::releases}};
    for (const auto &[state, section] : pages)
        EXPECT_EQ(LifecycleHome::page(state), section) << GoingOn::rawValue(state);
}

class LifecycleHomeTest : public ConversationToolsTest {
protected:
    void SetUp() override
    {
        ConversationToolsTest::SetUp();
        open();
        homeClearRoute();
    }
    void TearDown() override
    {
        homeClearRoute();
        for (QWidget *window : scenes.windows(QStringLiteral("project-manager")))
            delete window;
        ConversationToolsTest::TearDown();
    }
    // An overview model that publishes the given overview on each load.
    std::unique_ptr<LifecycleOverviewModel> overviewOf(LifecycleOverview overview)
    {
        *served = std::move(overview);
        auto model = std::make_unique<LifecycleOverviewModel>(
            session->services().clock,
            [served = served](std::shared_ptr<ProjectStore>, Date) -> QCoro::Task<LifecycleOverview> {
                LifecycleOverview copy = *served;
                co_return copy;
            });
        runTask(model->load(session->record()));
        return model;
    }
    std::unique_ptr<LifecycleHome> shownHome(LifecycleOverviewModel &overview, QSize size = QSize(1180, 820))
    {
        auto home = std::make_unique<LifecycleHome>(*session, overview, LifecycleHome::Hosts{&scenes});
        home->resize(size);
        home->show();
        homeSettle();
        return home;
    }
    void declareProjectManager()
    {
        Scene scene;
        scene.id = QStringLiteral("project-manager");
        scene.content = [this](const std::optional<WindowValue> &value) -> QWidget * {
            opened.push_back(value->value.value<ProjectWindowTarget>().path);
            return new QLabel;
        };
        scenes.declare(scene);
    }
    static QString sectionCount(QWidget &home, const char *section)
    {
        QWidget *frame = home.findChild<QWidget *>(QString::fromLatin1(section));
        auto *count = frame ? frame->findChild<QLabel *>(QStringLiteral("homeSectionCount")) : nullptr;
        return count ? count->text() : QString();
    }

    // What the overview's next load gives.
    std::shared_ptr<LifecycleOverview> served = std::make_shared<LifecycleOverview>();
    SceneRegistry scenes;
    std::vector<std::string> opened;
};

TEST_F(LifecycleHomeTest, ANeedsYouRowOpensItsItemItsInvestigationOrTheDecisionPeek)
{
    const QUuid item = fixedID("a1");
    const QUuid investigated = QUuid::createUuid();
    const NeedsYouRow investigation = [&] {
        NeedsYouRow row = homeRow(InputKind::investigate);
        row.id = runTask(store().insert(inputRecord(InputKind::investigate, investigated))).id;
        return row;
    }();
    struct Case {
        const char *name;
        NeedsYouRow row;
        std::optional<QUuid> item;
        std::optional<ItemSection> itemSection;
        WorkspaceSection section;
        bool peeks;
    };
    const std::vector<Case> cases{
        {"a sign-off on an item opens its outcome", homeRow(InputKind::signOff, false, item), item,
         ItemSection::outcome, WorkspaceSection::planning, false},
        {"another kind on an item opens its questions", homeRow(InputKind::answer, false, item), item,
         ItemSection::questions, WorkspaceSection::planning, false},
        {"an investigation opens the item it is about", investigation, investigated, std::nullopt,
         WorkspaceSection::planning, false},
        {"an investigation that is gone does nothing", homeRow(InputKind::investigate), std::nullopt, std::nullopt,
         WorkspaceSection::home, false},
        {"a look opens the peek", homeRow(InputKind::look), std::nullopt, std::nullopt, WorkspaceSection::home, true},
    };
    auto overview = overviewOf({});
    for (const Case &each : cases) {
        homeClearRoute();
        // A section left over from a row before is cleared by an
        // investigation and kept by the rest.
        WorkRoute::shared().setItemSection(ItemSection::settings);
        session->setSection(WorkspaceSection::home);
        overview->setPeek(std::nullopt);
        LifecycleHome home(*session, *overview, {});
        home.open(each.row);
        homeSettle();
        ASSERT_TRUE(waitUntil([&] { return session->section() == each.section; })) << each.name;
        EXPECT_EQ(WorkRoute::shared().item(), each.item) << each.name;
        const std::optional<ItemSection> section
            = each.item ? each.itemSection : std::optional<ItemSection>(ItemSection::settings);
        EXPECT_EQ(WorkRoute::shared().itemSection(), section) << each.name;
        EXPECT_EQ(overview->peek(), each.peeks ? std::optional<QUuid>(each.row.id) : std::nullopt) << each.name;
        EXPECT_EQ(session->issue(), std::nullopt) << each.name;
    }
}

TEST_F(LifecycleHomeTest, EmptySectionsSayNothingIsThereAndTheColumnsStackBelowNineHundred)
{
    auto overview = overviewOf({});
    auto home = shownHome(*overview);
    EXPECT_TRUE(home->showsSideBySide());
    auto *review = home->findChild<ProjectManagerCommand *>(QStringLiteral("homeReview"));
    ASSERT_TRUE(review);
    EXPECT_EQ(review->request().toStdString(), LifecycleHome::reviewRequest);
    auto *goingOn = home->findChild<QLabel *>(QStringLiteral("goingOnEmpty"));
    ASSERT_TRUE(goingOn);
    EXPECT_EQ(goingOn->text(), QStringLiteral("Nothing running"));
    auto *none = home->findChild<QLabel *>(QStringLiteral("needsYouEmpty"));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->text(), QStringLiteral("None"));
    EXPECT_EQ(sectionCount(*home, "homeNeedsYou"), QStringLiteral("0"));
    EXPECT_EQ(sectionCount(*home, "homeHousekeeping"), QStringLiteral("0 open \u00b7 0 proposed"));

    QWidget *left = home->findChild<QWidget *>(QStringLiteral("homeGoingOn"))->parentWidget();
    QWidget *right = home->findChild<QWidget *>(QStringLiteral("homeHousekeeping"))->parentWidget();
    const auto sideBySide = [&] { return right->geometry().left() > left->geometry().right(); };
    EXPECT_TRUE(sideBySide());
    QWidget *columns = home->findChild<QWidget *>(QStringLiteral("homeColumns"));
    EXPECT_GT(columns->width(), 1100) << "the columns take the width up to their widest";

    for (const auto &[width, together] : std::vector<std::pair<int, bool>>{{899, false}, {900, true}, {640, false}}) {
        home->resize(width, 820);
        homeSettle();
        EXPECT_EQ(home->showsSideBySide(), together) << width;
        EXPECT_EQ(sideBySide(), together) << width;
        if (!together) {
            EXPECT_GT(right->geometry().top(), left->geometry().bottom()) << width;
        }
    }
    home->resize(1800, 820);
    homeSettle();
    EXPECT_EQ(columns->width(), 1382);
    const int before = columns->x();
    const int after = columns->parentWidget()->width() - columns->geometry().right() - 1;
    EXPECT_LE(std::abs(before - after), 1) << "centred: " << before << " and " << after;
}

TEST_F(LifecycleHomeTest, TheSectionsShowTheOverviewAndItsPillsAndRowsAct)
{
    LifecycleOverview shown;
    shown.goingOn = {GoingOn{GoingOn::State::coding, {"Cart", "Search"}}};
    shown.needsYou = {homeRow(InputKind::look), homeRow(InputKind::answer, true), homeRow(InputKind::direction)};
    HousekeepingRow row;
    row.id = QUuid::createUuid();
    row.what = "Orphan worktree shop-x";
    row.status = HousekeepingRow::Status::toDo;
    for (int copy = 0; copy < 5; ++copy)
        shown.housekeeping.push_back(row);
    shown.housekeepingOpen = 5;
    auto overview = overviewOf(shown);
    auto home = shownHome(*overview);

    EXPECT_EQ(sectionCount(*home, "homeNeedsYou"), QStringLiteral("2 \u00b7 1 soon"));
    EXPECT_EQ(sectionCount(*home, "homeHousekeeping"), QStringLiteral("5 open \u00b7 0 proposed"));
    auto *table = home->findChild<LifecycleTable *>(QStringLiteral("needsYou"));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->sections().front().rows.size(), 3u);
    auto *housekeeping = home->findChild<HousekeepingList *>();
    ASSERT_TRUE(housekeeping);
    int listed = 0;
    for (const TableTitle *title : housekeeping->findChildren<TableTitle *>())
        listed += title->text() == QStringLiteral("Orphan worktree shop-x") ? 1 : 0;
    EXPECT_EQ(listed, 3) << "Home lists three open rows";

    auto *pill = home->findChild<QAbstractButton *>(QStringLiteral("goingOn-coding"));
    ASSERT_TRUE(pill);
    EXPECT_EQ(pill->toolTip(), QStringLiteral("Cart \u00b7 Search"));
    EXPECT_EQ(pill->accessibleName(), QStringLiteral("2 coding"));
    pill->click();
    EXPECT_EQ(session->section(), WorkspaceSection::stories);

    // A chosen row opens its decision over the window.
    QWidget *first = table->row(0);
    ASSERT_TRUE(first);
    testing::mouseClick(first, Qt::LeftButton, {}, QPoint(4, first->height() / 2));
    EXPECT_EQ(overview->peek(), std::optional<QUuid>(shown.needsYou.front().id));

    // A decision taken elsewhere reaches Home through the overview's
    // next load.
    CoveragePanel *coverage = home->findChild<CoveragePanel *>();
    served->needsYou.erase(served->needsYou.begin());
    runTask(overview->load(session->record()));
    homeSettle();
    EXPECT_EQ(sectionCount(*home, "homeNeedsYou"), QStringLiteral("1 \u00b7 1 soon"));
    EXPECT_EQ(home->findChild<CoveragePanel *>(), coverage) << "the coverage section is kept, not laid out again";
    ASSERT_TRUE(coverage);
    EXPECT_TRUE(coverage->isVisible());
}

// Every change of the overview draws the columns anew. The focus on a
// control of the old columns goes to the control in its place in the new
// ones, not to whatever follows the page in its window (the status bar in
// the program): after a finding was dismissed, to the dismiss button of
// the finding that takes its row.
TEST_F(LifecycleHomeTest, TheFocusStaysInItsPlaceWhenTheColumnsAreDrawnAnew)
{
    LifecycleOverview shown;
    for (const char *what : {"Orphan worktree shop-x", "Stale branch", "Unused scope", "Old prototype"}) {
        HousekeepingRow row;
        row.id = QUuid::createUuid();
        row.what = what;
        row.status = HousekeepingRow::Status::proposed;
        row.input = QUuid::createUuid();
        shown.housekeeping.push_back(row);
    }
    auto overview = overviewOf(shown);
    std::unique_ptr<LifecycleHome> home = shownHome(*overview);
    PageInWindow window(*home);
    ASSERT_TRUE(window.active());
    const auto dismissButtons = [&home] {
        std::vector<QWidget *> shownButtons;
        for (QWidget *button : home->findChildren<QWidget *>(QStringLiteral("dismiss")))
            if (button->isVisible())
                shownButtons.push_back(button);
        std::sort(shownButtons.begin(), shownButtons.end(), [&home](QWidget *one, QWidget *other) {
            return one->mapTo(home.get(), QPoint()).y() < other->mapTo(home.get(), QPoint()).y();
        });
        return shownButtons;
    };
    ASSERT_EQ(dismissButtons().size(), 3u);
    dismissButtons()[2]->setFocus(Qt::TabFocusReason);

    served->housekeeping.erase(served->housekeeping.begin() + 2);
    runTask(overview->load(session->record()));
    homeSettle();
    const std::vector<QWidget *> now = dismissButtons();
    ASSERT_EQ(now.size(), 3u);
    EXPECT_EQ(QApplication::focusWidget(), now[2])
        << "the focus is on " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                                                 : "nothing");
}

TEST_F(LifecycleHomeTest, AllOpensTheProjectManagersWindowOnlyWhileThatWindowExists)
{
    auto overview = overviewOf({});
    {
        auto home = shownHome(*overview);
        EXPECT_FALSE(home->offersAll());
        EXPECT_FALSE(home->findChild<QWidget *>(QStringLiteral("homeHousekeepingAll")));
    }
    declareProjectManager();
    auto home = shownHome(*overview);
    EXPECT_TRUE(home->offersAll());
    auto *all = home->findChild<QAbstractButton *>(QStringLiteral("homeHousekeepingAll"));
    ASSERT_TRUE(all);
    EXPECT_EQ(all->toolTip(), QStringLiteral("Open the project manager's window at Housekeeping"));
    all->click();
    const std::string path = standardProjectPath(*session->project());
    EXPECT_EQ(opened, std::vector<std::string>{path});
    EXPECT_EQ(WorkRoute::shared().projectManager(),
              std::optional<ProjectManagerRoute>(ProjectManagerRoute{path, ProjectManagerSection::housekeeping}));
}

TEST_F(LifecycleHomeTest, ARecordThatCannotBeReadLeavesOnlyTheToolbarAndTheIssue)
{
    auto overview = overviewOf({});
    auto home = shownHome(*overview);
    EXPECT_EQ(home->shownIssue(), std::nullopt);

    const std::string reason = "The project's record could not be opened: the disk is full.";
    session->setRecord(nullptr);
    session->setRecordIssue(reason);
    homeSettle();
    EXPECT_EQ(home->shownIssue(), std::optional<QString>(QString::fromStdString(reason)));
    auto *line = home->findChild<LifecycleRecordIssue *>(QStringLiteral("homeIssue"));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text().text().toStdString(), reason);
    EXPECT_TRUE(waitUntil([&] { return !home->findChild<QWidget *>(QStringLiteral("homeNeedsYou")); }));
    EXPECT_TRUE(home->findChild<ProjectManagerCommand *>(QStringLiteral("homeReview"))->isVisible());
}

TEST_F(LifecycleHomeTest, TheCoverageScanIsEnsuredForTheProjectAndItsItemsWhileShown)
{
    auto overview = overviewOf({});
    LifecycleHome hidden(*session, *overview, {});
    EXPECT_EQ(hidden.ensuredKey(), std::nullopt) << "a page not shown scans nothing";

    auto home = shownHome(*overview);
    const std::string project = session->project()->string();
    EXPECT_EQ(home->ensuredKey(), std::optional<std::string>(project + "\n" + CoverageScan::catalogKey({})));

    WorkspaceSnapshot catalog;
    GovernanceItem item;
    item.kind = GovernanceKind::patterns;
    item.url = *session->project() / ".quorl/patterns/src.md";
    item.name = "src.md";
    item.globs = {"src/"};
    catalog.governanceItems = {item};
    home->showCatalog(catalog);
    EXPECT_EQ(home->ensuredKey(), std::optional<std::string>(project + "\n" + CoverageScan::catalogKey({item})));
}

TEST_F(LifecycleHomeTest, TheHomeTabShowsHomeWithOrWithoutARecord)
{
    RecordingDocuments documents;
    ConversationViewFixture host{clock, hub, {}};
    ConversationGit git{clock};
    WorkspaceView view(*session, host.services, scenes, git);
    view.setSectionPages(lifecycleSectionPages(documents, {&scenes, &host.services, &host.motion}));
    view.resize(1180, 820);
    view.show();
    session->setSection(WorkspaceSection::home);
    homeSettle();
    EXPECT_TRUE(qobject_cast<LifecycleHome *>(view.page()));

    session->setRecord(nullptr);
    session->setRecordIssue("The record is locked by another program.");
    homeSettle();
    auto *home = qobject_cast<LifecycleHome *>(view.page());
    ASSERT_TRUE(home) << "Home is never behind the record gate";
    EXPECT_EQ(home->shownIssue(), std::optional<QString>(QStringLiteral("The record is locked by another program.")));
}

} // namespace
} // namespace quorl::testing
