#include "app/model/app_model.h"
#include "lifecycle/models/project_scopes.h"
#include "record/project_store.h"
#include "record/setup/project_test.h"
#include "screens/canvas_page.h"
#include "screens/scene_session.h"
#include "screens/screen_catalog.h"
#include "shell/project_settings/project_scopes_block.h"
#include "shell/project_settings/workspace_project_settings.h"
#include "support/run_task.h"
#include "support/views/view_fixture.h"
#include "support/wait_until.h"

#include <QProcess>

#include <fstream>

namespace quorl::testing {

namespace {

namespace fs = std::filesystem;

void projectSettingsWrite(const fs::path &file, const std::string &text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// The project's files, its checkout on "main" and three scopes. Both
// appearances draw over one fixture: the second finds them in place.
AppModel &projectSettingsSession(ViewFixture &fixture, const std::string &settings)
{
    const fs::path project = fixture.projectRoot;
    projectSettingsWrite(project / ".quorl" / "project.json", settings);
    projectSettingsWrite(project / "README.md", "# Harbour site\n\nBookings for the harbour's moorings, with a "
                                                "tide-aware calendar that no other booking tool has.\n");
    projectSettingsWrite(project / "CLAUDE.md", "<!-- quorl:foundation v2 -->\n");
    projectSettingsWrite(project / ".env", "STRIPE_KEY=\n");
    projectSettingsWrite(fixture.app.home / ".aws" / "config", "[default]\n[profile staging]\n");
    if (!fs::exists(project / ".git"))
        QProcess::execute(QStringLiteral("/usr/bin/git"),
                          {QStringLiteral("-C"), QString::fromStdString(project.string()), QStringLiteral("init"),
                           QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
    AppModel &root = fixture.root();
    AppModel *opened = openSceneSession(root, project);
    AppModel &session = opened ? *opened : root;
    session.setRecord(fixture.store);
    if (!runTask(ProjectScopes::load(fixture.store)).scopes.empty())
        return session;
    const ProjectTest unit = fixture.add(ProjectTest("unit", "unit", "npm test", std::string("the units"), TestStatus::approved,
                                                     std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                     std::nullopt));
    const ProjectTest e2e = fixture.add(ProjectTest("booking e2e", "e2e", "npm run e2e", std::string("a booking end to end"),
                                                    TestStatus::approved, std::nullopt, std::nullopt, std::nullopt,
                                                    std::nullopt, std::nullopt));
    const Surface web = fixture.addSurface("web");
    const Surface phone = fixture.addSurface("phone");
    const auto choice = [](const QUuid &id, const std::string &name) { return ScopeChoice{id, name, ScopeKind::app}; };
    const std::vector<ScopeCard> cards{
        {QUuid::createUuid(), "web", ScopeKind::app, {"apps/web/**", "packages/ui/**"},
         {choice(unit.id, unit.name), choice(e2e.id, e2e.name)}, {choice(web.id, web.name)}},
        {QUuid::createUuid(), "api", ScopeKind::app, {"apps/api/**"}, {choice(unit.id, unit.name)}, {}},
        {QUuid::createUuid(), "booking", ScopeKind::feature, {}, {},
         {choice(web.id, web.name), choice(phone.id, phone.name)}},
    };
    for (const ScopeCard &card : cards)
        runTask(ProjectScopes::create(card, fixture.store));
    return session;
}

WorkspaceProjectSettings *projectSettingsPage(ViewFixture &fixture, const std::string &settings)
{
    AppModel &session = projectSettingsSession(fixture, settings);
    ProjectCredentialSettings::Actions inert;
    auto *page = new WorkspaceProjectSettings(session, {fixture.clock, fixture.app.hub, nullptr, inert});
    // The queue settings, or why they could not be read, arrive from a
    // pool thread.
    QObject reading;
    bool read = false;
    QObject::connect(page, &WorkspaceProjectSettings::settingsRead, &reading, [&read] { read = true; });
    page->readSettings();
    waitUntil([&read] { return read; });
    page->setBranch(std::string("main"));
    runTask(page->scopes()->reload());
    return page;
}

constexpr const char *projectSettingsFile = R"({
  "name": "Harbour site",
  "worktreeDirectory": "../harbour-trees",
  "quorl": {
    "colour": "#0d9488",
    "diskFloorGB": 40,
    "tonightAt": "22:30",
    "credentials": [{"kind": "env_file", "path": ".env"}, {"kind": "aws_profile", "profile": "staging"}]
  }
}
)";

} // namespace

void addProjectSettingsScreens(ScreenCatalog &catalog)
{
    const QString area = QStringLiteral("project-settings");
    catalog.add({area, QStringLiteral("page"), QSize(1080, 1900),
                 [](ViewFixture &fixture) { return projectSettingsPage(fixture, projectSettingsFile); }});
    catalog.add({area, QStringLiteral("scope-editor"), QSize(1080, 560), [](ViewFixture &fixture) {
                     // The scopes block alone, its first card open in the editor.
                     AppModel &session = projectSettingsSession(fixture, projectSettingsFile);
                     QVBoxLayout *column = nullptr;
                     QWidget *page = canvasPage(column, {24, 20, 24, 20});
                     auto *scopes = new ProjectScopesBlock(session, fixture.clock, fixture.app.hub, {}, page);
                     runTask(scopes->reload());
                     scopes->edit(scopes->loader().value()->scopes.front());
                     column->addWidget(scopes);
                     column->addStretch(1);
                     return page;
                 }});
    catalog.add({area, QStringLiteral("settings-error"), QSize(1080, 1300), [](ViewFixture &fixture) {
                     return projectSettingsPage(fixture, "{\"name\": \"Harbour site\", \"quorl\": [\"colour\"]}\n");
                 }});
}

} // namespace quorl::testing
