#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "screens/screen_catalog.h"
#include "shell/launcher/recent_projects_view.h"
#include "support/views/view_fixture.h"

#include <fstream>

namespace quorl::testing {

namespace {

namespace fs = std::filesystem;

std::string projectFolder(ViewFixture &fixture, const std::string &folder, const std::string &settings)
{
    const fs::path root = fixture.app.home / "Projects" / folder;
    fs::create_directories(root / ".quorl");
    std::ofstream(root / ".quorl" / "project.json") << settings;
    return root.string();
}

QWidget *launcher(ViewFixture &fixture)
{
    AppModel &model = fixture.root();
    const std::vector<std::string> paths{
        projectFolder(fixture, "atlas", R"({"name": "Atlas", "quorl": {"colour": "#2563eb"}})"),
        projectFolder(fixture, "shop", R"({"name": "Shop floor", "headerColor": "#f59e0b"})"),
        (fixture.app.home / "Projects" / "old-site").string(),
    };
    testing::replaceRecentProjects(model, recentProjectEntries(paths));
    return new RecentProjectsView(model);
}

} // namespace

void addLauncherScreens(ScreenCatalog &catalog)
{
    catalog.add({QStringLiteral("shell"), QStringLiteral("launcher-recent-projects"), QSize(540, 720), launcher});
}

} // namespace quorl::testing
