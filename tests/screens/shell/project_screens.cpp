#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "app/recent_projects.h"
#include "project/workspace_conventions.h"
#include "lifecycle/engine/snapshot/lifecycle_overview_model.h"
#include "record/project_store.h"
#include "screens/canvas_page.h"
#include "screens/scene_session.h"
#include "screens/screen_catalog.h"
#include "shell/project_window/project_sheet.h"
#include "shell/tray/project_panel_model.h"
#include "shell/tray/project_panel_view.h"
#include "support/run_task.h"
#include "support/views/view_fixture.h"

#include <fstream>
#include <optional>

namespace quorl::testing {

namespace {

namespace fs = std::filesystem;

QCoro::Task<int> projectScreensNoRecordNeeds(std::shared_ptr<ProjectStore>)
{
    co_return 0;
}

// The scene's own root and panel model, since the fixture's root is shared
// by the light and the dark drawing; they live as long as the scene.
class PanelHolder final : public QObject {
public:
    PanelHolder(QObject *parent, ViewFixture &fixture)
        : QObject(parent), root(fixture.app.makeRoot(false)), model(*root, projectScreensNoRecordNeeds)
    {
    }
    std::unique_ptr<AppModel> root;
    ProjectPanelModel model;
};

QWidget *panelScene(ViewFixture &fixture, bool withProjects)
{
    QVBoxLayout *column = nullptr;
    QWidget *page = canvasPage(column);
    auto *holder = new PanelHolder(page, fixture);
    AppModel &root = *holder->root;
    if (withProjects) {
        const fs::path site = fixture.app.makeProject("harbour-site");
        const fs::path tools = fixture.app.makeProject("release-tools");
        const fs::path notes = fixture.app.makeProject("field-notes-with-a-long-name");
        for (const fs::path &folder : {site, tools, notes})
            openSceneSession(root, folder)->setWindowCount(1);
        RecentProject named(site.string());
        named.name = "Harbour site";
        named.colorHex = "#2563eb";
        RecentProject teal(tools.string());
        teal.name = "Release tools";
        teal.colorHex = "#0d9488";
        testing::replaceRecentProjects(root, {named, teal, RecentProject(notes.string())});
        fixture.app.listConversation(root, "Checkout flow", site.string())->setNeedsAttention(true);
        fixture.app.listConversation(root, "Version bump", tools.string())->setTurnID("turn-1");
    }
    holder->model.refresh();
    column->addWidget(new ProjectPanelView(holder->model, {}), 0, Qt::AlignTop | Qt::AlignLeft);
    column->addStretch(1);
    return page;
}

QCoro::Task<LifecycleOverview> projectScreensOverview(LifecycleOverview overview)
{
    co_return overview;
}

HousekeepingRow projectScreensSetupRow(std::string what, std::string why, SetupPart part, std::string age)
{
    HousekeepingRow row;
    row.id = QUuid::createUuid();
    row.what = std::move(what);
    row.why = std::move(why);
    row.location = std::string(page(part));
    row.age = std::move(age);
    // As the overview gives a part of setup still to do.
    row.status = HousekeepingRow::Status::proposed;
    row.part = part;
    return row;
}

// The sheet's own root and overview, for the same reason as the panel's.
class SheetHolder final : public QObject {
public:
    SheetHolder(QObject *parent, ViewFixture &fixture, LifecycleOverview overview)
        : QObject(parent), root(fixture.app.makeRoot(false)),
          lifecycle(fixture.clock, [overview](std::shared_ptr<ProjectStore>, Date) {
              return projectScreensOverview(overview);
          })
    {
        testing::runTask(lifecycle.load(fixture.store));
    }
    std::unique_ptr<AppModel> root;
    LifecycleOverviewModel lifecycle;
};

// `preset` chooses its conventions over those of the project's file.
QWidget *sheetScene(ViewFixture &fixture, ProjectSheetModel::Page page, bool withRows,
                    std::optional<ConventionPreset> preset = std::nullopt)
{
    const fs::path folder = fixture.app.makeProject("harbour-site");
    fs::create_directories(folder / ".quorl");
    std::ofstream(folder / ".quorl" / "project.json")
        << R"({"name": "Harbour site", "quorl": {"colour": "#0d9488"}, "conventions": ["general:dry", "general:kiss", "errors:fail-fast"]})";
    LifecycleOverview overview;
    if (withRows)
        overview.housekeeping = {
            projectScreensSetupRow("Write the README", "README.md says nothing beyond its title", SetupPart::readme,
                                   "2d"),
            projectScreensSetupRow("Name the test commands", "No test suite is recorded yet", SetupPart::tests, "5h"),
        };
    auto *page_ = new QWidget;
    auto *holder = new SheetHolder(page_, fixture, overview);
    auto *column = new QVBoxLayout(page_);
    column->setContentsMargins(0, 0, 0, 0);
    auto *sheet = new ProjectSheet(*holder->root, holder->lifecycle, folder, ProjectSheetModel::read(folder), {}, page,
                                   page_);
    if (page == ProjectSheetModel::Page::conventions)
        sheet->sheet().toggleExpanded("errors");
    if (preset)
        sheet->sheet().setConventions(ConventionPresets::ids(*preset));
    column->addWidget(sheet);
    return page_;
}

} // namespace

void addProjectScreens(ScreenCatalog &catalog)
{
    using Page = ProjectSheetModel::Page;
    catalog.add({QStringLiteral("project"), QStringLiteral("setup-sheet-name"), QSize(768, 520),
                 [](ViewFixture &fixture) { return sheetScene(fixture, Page::name, false); }});
    catalog.add({QStringLiteral("project"), QStringLiteral("setup-sheet-conventions"), QSize(768, 640),
                 [](ViewFixture &fixture) { return sheetScene(fixture, Page::conventions, false); }});
    // A preset chosen, beside the first one the keyboard stands on.
    catalog.add({QStringLiteral("project"), QStringLiteral("setup-sheet-conventions-balanced"), QSize(768, 640),
                 [](ViewFixture &fixture) {
                     return sheetScene(fixture, Page::conventions, false, ConventionPreset::balanced);
                 }});
    catalog.add({QStringLiteral("project"), QStringLiteral("setup-sheet-set-up"), QSize(768, 520),
                 [](ViewFixture &fixture) { return sheetScene(fixture, Page::setup, true); }});
    catalog.add({QStringLiteral("project"), QStringLiteral("setup-sheet-set-up-none"), QSize(768, 400),
                 [](ViewFixture &fixture) { return sheetScene(fixture, Page::setup, false); }});
    catalog.add({QStringLiteral("project"), QStringLiteral("project-panel"), QSize(222, 140),
                 [](ViewFixture &fixture) { return panelScene(fixture, true); }});
    catalog.add({QStringLiteral("project"), QStringLiteral("project-panel-empty"), QSize(222, 80),
                 [](ViewFixture &fixture) { return panelScene(fixture, false); }});
}

} // namespace quorl::testing
