#include "app/model/app_model.h"
#include "app/workspace_catalog.h"
#include "governance/coverage/coverage_model.h"
#include "governance/governance_library.h"
#include "lifecycle/engine/snapshot/lifecycle_overview_model.h"
#include "lifecycle/engine/snapshot/work_board_model.h"
#include "lifecycle/pages/epics/lifecycle_epics_page.h"
#include "lifecycle/pages/home/coverage_panel.h"
#include "lifecycle/pages/home/housekeeping_list.h"
#include "lifecycle/pages/home/lifecycle_home.h"
#include "lifecycle/views/show_opener.h"
#include "platform/views/scene_registry.h"
#include "record/project_store.h"
#include "record/queries/stage_completion.h"
#include "record/types/epic.h"
#include "record/types/item.h"
#include "screens/scene_session.h"
#include "screens/screen_catalog.h"
#include "support/git_setup.h"
#include "support/run_task.h"
#include "support/views/browser_catalog_fixture.h"
#include "support/views/inert_desktop_files.h"
#include "support/views/view_fixture.h"

#include <QFrame>
#include <QVBoxLayout>

#include <algorithm>

namespace quorl::testing {

namespace {

using namespace std::chrono_literals;

Epic epicsSampleEpic(ProjectStore &store, const std::string &title, const std::string &paragraph)
{
    Epic epic(std::nullopt, title, paragraph, "", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
              std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, false, false);
    return runTask(store.insert(std::move(epic)));
}

// A shop's epics: two proposals, four queued (one set for tonight), one
// being built. Reordered, the board shown takes the record's next snapshot
// in place: the first queued epic picked up, the last moved to the front
// and a proposal queued last.
QWidget *epicsBoardSample(ViewFixture &fixture, bool reordered)
{
    auto *scene = new QWidget;
    auto *column = new QVBoxLayout(scene);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    static int drawings = 0;
    AppModel *session = openSceneSession(fixture.root(), fixture.app.makeProject("shop-epics-" + std::to_string(++drawings)));
    if (!session || !session->record())
        return scene;
    ProjectStore &store = *session->record();
    const Date at = fixture.now - 5h;

    Epic gifts = epicsSampleEpic(store, "Gift cards", "Sell and redeem gift cards.");
    Epic wishlist = epicsSampleEpic(store, "Wish lists", "Save products for later.");
    wishlist.planHash = "a1";
    wishlist.planOutOfDateAt = fixture.now - 1h;
    runTask(store.update(wishlist));
    int position = 0;
    const auto queue = [&](const std::string &title, bool tonight) {
        Epic epic = epicsSampleEpic(store, title, "");
        epic.planHash = "b" + std::to_string(position);
        epic.signedOffAt = at;
        epic.buildStartedAt = at;
        epic.queueOrder = ++position;
        epic.tonight = tonight;
        return runTask(store.update(epic));
    };
    std::vector<Epic> queued{queue("Pay by card at checkout", false), queue("Search with typos forgiven", false),
                             queue("Invoices as PDF", true), queue("Order tracking by email", false)};
    Epic building = epicsSampleEpic(store, "Profiles with avatars", "");
    building.planHash = "c1";
    building.signedOffAt = at;
    building.buildStartedAt = at;
    building.pickedUpAt = at + 1h;
    runTask(store.update(building));
    for (const char *story : {"Upload an avatar", "Crop the avatar"}) {
        runTask(store.insert(Item(story, "", ItemPriority::normal, 0, ItemSourceKind::person, 1, std::nullopt,
                                  std::nullopt, Resolution::story, at, std::nullopt, building.id, std::nullopt,
                                  std::nullopt, std::nullopt, std::nullopt, false, PrototypeWish::optional)));
    }

    // The whole page, its bar over the board.
    auto *page = new LifecycleEpicsPage(*session, LifecycleEpicsPage::Pane::board);
    runTask(page->board().load(session->record(), session->project()));
    column->addWidget(page, 1);
    if (!reordered)
        return scene;

    Epic picked = queued.front();
    picked.pickedUpAt = at + 2h;
    runTask(store.update(picked));
    queued.erase(queued.begin());
    std::rotate(queued.begin(), queued.end() - 1, queued.end());
    position = 0;
    for (Epic &epic : queued) {
        epic.queueOrder = ++position;
        runTask(store.update(epic));
    }
    gifts.planHash = "d1";
    gifts.signedOffAt = at;
    gifts.buildStartedAt = at;
    gifts.queueOrder = ++position;
    runTask(store.update(gifts));
    runTask(page->board().load(session->record(), session->project()));
    return scene;
}

QWidget *epicsBoardScene(ViewFixture &fixture)
{
    return epicsBoardSample(fixture, false);
}

QWidget *epicsBoardReorderedScene(ViewFixture &fixture)
{
    return epicsBoardSample(fixture, true);
}

// The table of finished epics: every stage of each is done.
QWidget *epicsHistoryScene(ViewFixture &fixture)
{
    static int drawings = 0;
    AppModel *session = openSceneSession(fixture.root(), fixture.app.makeProject("shop-history-" + std::to_string(++drawings)));
    if (!session || !session->record())
        return new QWidget;
    ProjectStore &store = *session->record();
    int days = 0;
    for (const char *title : {"Pay by card at checkout", "Search with typos forgiven", "Profiles with avatars"}) {
        const Date at = fixture.now - std::chrono::hours(24 * (++days * 3));
        Epic epic = epicsSampleEpic(store, title, "");
        epic.planHash = "h";
        epic.signedOffAt = at;
        epic.buildStartedAt = at;
        epic.pickedUpAt = at;
        epic = runTask(store.update(epic));
        for (EpicStage stage :
             {EpicStage::proposal, EpicStage::queued, EpicStage::phases, EpicStage::gate, EpicStage::retro})
            runTask(store.insert(StageCompletion(Stage::epic(stage), epic.id, at + 2h, Party::quorl())));
    }
    auto *page = new LifecycleEpicsPage(*session, LifecycleEpicsPage::Pane::history);
    runTask(page->board().load(session->record(), session->project()));
    return page;
}

// A housekeeping row; a proposed one waits on its input.
HousekeepingRow epicsSampleRow(std::string what, std::string why, std::string where, std::string age,
                               HousekeepingRow::Status status)
{
    HousekeepingRow made;
    made.id = QUuid::createUuid();
    made.what = std::move(what);
    made.why = std::move(why);
    made.location = std::move(where);
    made.age = std::move(age);
    made.status = status;
    if (status == HousekeepingRow::Status::proposed)
        made.input = QUuid::createUuid();
    return made;
}

// The project manager's whole list: two warnings, proposed, open and done
// rows.
QWidget *housekeepingListScene(ViewFixture &fixture)
{
    LifecycleOverview overview;
    overview.warnings = {"Story ‘Crop the avatar’ lost its epic.", "Story ‘Crop the avatar’ lost its epic.",
                         "Epic ‘Gift cards’ has a plan with no phase."};
    const auto row = epicsSampleRow;
    overview.housekeeping = {
        row("Remove the merged branch story/checkout", "It was merged two weeks ago.", "git", "3d ago",
            HousekeepingRow::Status::proposed),
        row("Delete the stale worktree of Search", "Nothing has used it for a week.", ".quorl/worktrees", "8d ago",
            HousekeepingRow::Status::proposed),
        row("Close the finished retro of Invoices", "Its report card is written.", "Epics", "1d ago",
            HousekeepingRow::Status::toDo),
        row("Pruned three old environments", "Their stories were merged.", "Environments", "12 Dec",
            HousekeepingRow::Status::done),
    };
    auto *scene = new QWidget;
    auto *column = new QVBoxLayout(scene);
    column->setContentsMargins(29, 29, 29, 29);
    column->addWidget(new HousekeepingList(fixture.root(), overview, {}, std::nullopt));
    return scene;
}

// Classifies the sample's files by folder: patterns govern src/, principles
// govern docs/ and src/checkout/.
class HomeCoverageLibrary final : public GovernanceLibrary {
public:
    QCoro::Task<GovernanceListing> list(std::filesystem::path, GovernanceKind) override
    {
        co_return GovernanceListing{};
    }
    QCoro::Task<GovernanceCovering> covering(std::filesystem::path, std::vector<std::string>,
                                            std::vector<std::vector<std::string>>) override
    {
        co_return {};
    }
    QCoro::Task<std::vector<std::vector<std::int64_t>>> classify(std::vector<std::string> files,
                                                                 std::vector<std::vector<std::string>> groups) override
    {
        std::vector<std::vector<std::int64_t>> reply;
        for (const auto &prefixes : groups) {
            std::vector<std::int64_t> matched;
            for (std::size_t index = 0; index < files.size(); ++index)
                for (const std::string &prefix : prefixes)
                    if (files[index].starts_with(prefix)) {
                        matched.push_back(std::int64_t(index));
                        break;
                    }
            reply.push_back(std::move(matched));
        }
        co_return reply;
    }
};

GovernanceItem homeCoverageItem(const std::filesystem::path &project, GovernanceKind kind, const char *file,
                                std::vector<std::string> prefixes)
{
    GovernanceItem item;
    item.kind = kind;
    item.url = project / file;
    item.name = file;
    item.globs = std::move(prefixes);
    return item;
}

// Home's coverage summary over a small scanned project.
QWidget *coveragePanelScene(ViewFixture &fixture)
{
    static int drawings = 0;
    const std::filesystem::path project = fixture.app.makeProject("shop-coverage-" + std::to_string(++drawings));
    auto *scene = new QWidget;
    auto *column = new QVBoxLayout(scene);
    column->setContentsMargins(29, 29, 29, 29);
    AppModel *session = openSettledSceneSession(fixture.root(), project);
    if (!session)
        return scene;
    const std::vector<std::pair<std::string, int>> files{
        {"src/checkout/cart.ts", 420}, {"src/checkout/payment.ts", 260}, {"src/search/index.ts", 380},
        {"src/search/typos.ts", 150},  {"src/profile/avatar.ts", 90},    {"README.md", 40},
        {"docs/setup.md", 120},        {"tests/cart.test.ts", 210}};
    for (const auto &[path, lines] : files) {
        std::string text;
        for (int line = 0; line < lines; ++line)
            text += "line\n";
        std::filesystem::create_directories((project / path).parent_path());
        writeTestFile(project / path, text);
    }
    auto *coverage = new CoverageModel(std::make_shared<HomeCoverageLibrary>(), fixture.clock, session);
    runTask(coverage->ensure(project, {homeCoverageItem(project, GovernanceKind::patterns, ".quorl/patterns/src.md",
                                                        {"src/"}),
                                       homeCoverageItem(project, GovernanceKind::principles, "docs/plain.md",
                                                        {"docs/", "src/checkout/"})}));
    column->addWidget(new CoveragePanel(*coverage, project, [] {}));
    column->addStretch(1);
    return scene;
}

// What Home points to, kept as long as the scene.
class HomeSceneHolder final : public QObject {
public:
    HomeSceneHolder(Clock &clock, LifecycleOverview overview, QObject *parent)
        : QObject(parent),
          overview(clock, [overview](std::shared_ptr<ProjectStore>, Date) -> QCoro::Task<LifecycleOverview> {
              LifecycleOverview copy = overview;
              co_return copy;
          })
    {
        Scene projectManager;
        projectManager.id = QStringLiteral("project-manager");
        projectManager.content = [](const std::optional<WindowValue> &) { return nullptr; };
        scenes.declare(projectManager);
    }

    LifecycleOverviewModel overview;
    SceneRegistry scenes;
    BrowserCatalogFixture browsers{BrowserCatalogFixture::sample()};
    InertDesktopFiles files;
    ShowOpener opener{browsers.opener, files, [](const QString &) {}};
};

// A shop's day: agents coding and exploring, three inputs waiting (one
// that can wait), a part of setup to do and two proposed findings.
LifecycleOverview homeSampleOverview()
{
    LifecycleOverview overview;
    overview.goingOn = {GoingOn{GoingOn::State::exploring, {"Gift cards"}},
                        GoingOn{GoingOn::State::coding, {"Pay by card at checkout", "Search with typos forgiven"}},
                        GoingOn{GoingOn::State::gate, {"Invoices as PDF"}}};
    const auto input = [](InputKind kind, std::string what, bool soon) {
        NeedsYouRow row;
        row.id = QUuid::createUuid();
        row.kind = kind;
        row.what = std::move(what);
        row.soon = soon;
        row.inputIDs = {row.id};
        return row;
    };
    NeedsYouRow look = input(InputKind::look, "Does the card form show one error line per field?", false);
    look.surface = "Shop in the browser";
    look.surfaceKind = SurfaceKind::browser;
    ShowPlace place;
    place.surface = "Shop in the browser";
    place.kind = SurfaceKind::browser;
    place.target = "http://localhost:3000";
    place.address = "http://localhost:3000/checkout/card";
    look.place = place;
    overview.needsYou = {look,
                         input(InputKind::signOff, "Sign off the outcome of Wish lists", false),
                         input(InputKind::answer, "Should a typo of two letters still find the product?", true)};
    const auto row = epicsSampleRow;
    // A part of setup only detected waits on no input.
    HousekeepingRow setUp = row("Tests", "No test command is set for the project.", "Tests", "2d ago",
                                HousekeepingRow::Status::proposed);
    setUp.part = SetupPart::tests;
    setUp.input.reset();
    HousekeepingRow worktree = row("Orphan worktree shop-search", "No environment uses it.", ".quorl/worktrees",
                                   "8d ago", HousekeepingRow::Status::proposed);
    overview.housekeeping = {setUp, worktree,
                             row("Close the finished retro of Invoices", "Its report card is written.", "Epics",
                                 "1d ago", HousekeepingRow::Status::toDo),
                             row("Remove the merged branch story/checkout", "It was merged two weeks ago.", "git",
                                 "3d ago", HousekeepingRow::Status::toDo)};
    overview.housekeepingSetUp = 1;
    overview.housekeepingProposed = 1;
    overview.housekeepingOpen = 3;
    overview.warnings = {"Epic ‘Gift cards’ has a plan with no phase."};
    return overview;
}

// Home over a scanned project, drawn at the scene's width.
QWidget *homeScene(ViewFixture &fixture)
{
    static int drawings = 0;
    const std::filesystem::path project = fixture.app.makeProject("shop-home-" + std::to_string(++drawings));
    AppModel *session = openSettledSceneSession(fixture.root(), project);
    if (!session || !session->record())
        return new QWidget;
    for (const auto &[path, lines] : std::vector<std::pair<std::string, int>>{
             {"src/checkout/cart.ts", 420}, {"src/checkout/payment.ts", 260}, {"src/search/index.ts", 380},
             {"src/profile/avatar.ts", 90}, {"docs/setup.md", 120}, {"tests/cart.test.ts", 210}}) {
        std::filesystem::create_directories((project / path).parent_path());
        writeTestFile(project / path, std::string(std::size_t(lines) * 5, 'x'));
    }
    // Home reaches the session's coverage model, which this puts in place.
    auto *coverage = new CoverageModel(std::make_shared<HomeCoverageLibrary>(), fixture.clock, session);
    WorkspaceSnapshot catalog;
    catalog.governanceItems = {homeCoverageItem(project, GovernanceKind::patterns, ".quorl/patterns/src.md", {"src/"}),
                               homeCoverageItem(project, GovernanceKind::principles, "docs/plain.md",
                                                {"docs/", "src/checkout/"})};
    runTask(coverage->ensure(project, catalog.governanceItems));
    auto *scene = new QWidget;
    auto *column = new QVBoxLayout(scene);
    column->setContentsMargins(0, 0, 0, 0);
    auto *holder = new HomeSceneHolder(fixture.clock, homeSampleOverview(), scene);
    runTask(holder->overview.load(session->record()));
    auto *home = new LifecycleHome(*session, holder->overview,
                                   {&holder->scenes, &holder->opener, &holder->browsers.catalog});
    home->showCatalog(catalog);
    column->addWidget(home);
    return scene;
}

} // namespace

void addEpicsScreens(ScreenCatalog &catalog)
{
    catalog.add({QStringLiteral("home-epics"), QStringLiteral("epics-board"), QSize(1180, 820), epicsBoardScene});
    catalog.add({QStringLiteral("home-epics"), QStringLiteral("epics-board-reordered"), QSize(1180, 820),
                 epicsBoardReorderedScene});
    catalog.add({QStringLiteral("home-epics"), QStringLiteral("epics-history"), QSize(1180, 820), epicsHistoryScene});
    catalog.add({QStringLiteral("home-epics"), QStringLiteral("housekeeping-list"), QSize(1180, 820),
                 housekeepingListScene});
    catalog.add({QStringLiteral("home-epics"), QStringLiteral("coverage-panel"), QSize(1180, 820), coveragePanelScene});
    catalog.add({QStringLiteral("home-epics"), QStringLiteral("home"), QSize(1180, 820), homeScene});
    // Below the width at which the columns stand side by side.
    catalog.add({QStringLiteral("home-epics"), QStringLiteral("home-stacked"), QSize(860, 1180), homeScene});
}

} // namespace quorl::testing
