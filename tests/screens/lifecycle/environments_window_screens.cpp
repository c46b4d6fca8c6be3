#include "app/model/app_model.h"
#include "core/quorl_error.h"
#include "lifecycle/pages/environments_body.h"
#include "lifecycle/windows/environments/lifecycle_environments_window.h"
#include "record/setup/environment.h"
#include "record/types/prototype.h"
#include "screens/scene_session.h"
#include "screens/screen_catalog.h"
#include "support/run_task.h"
#include "support/views/view_fixture.h"

#include <QLineEdit>

namespace quorl::testing {

namespace {

using Content = EnvironmentsWindowState::Content;

AppModel &environmentsSession(ViewFixture &fixture)
{
    AppModel &root = fixture.root();
    AppModel *opened = openSceneSession(root, fixture.projectRoot);
    AppModel &session = opened ? *opened : root;
    session.setRecord(fixture.store);
    return session;
}

std::string environmentFolder(ViewFixture &fixture, int index)
{
    return (fixture.projectRoot.parent_path() / ("shop-" + std::to_string(index))).string();
}

// The checkout and three environments: one a story works in, one a
// prototype's, and one git no longer lists. Both appearances draw over one
// fixture: the second finds the record already filled.
void fillEnvironments(ViewFixture &fixture)
{
    Environment first(1, EnvironmentMode::worktree, environmentFolder(fixture, 1), std::string("story/sign-in"),
                      std::nullopt, std::nullopt, std::string("3010-3019"), std::string("vite · postgres"),
                      std::nullopt, std::nullopt, fixture.minutesAgo(135), std::nullopt, 2'400'000,
                      EnvironmentStatus::up);
    try {
        first = fixture.add(first);
    } catch (const QuorlError &) {
        return;
    }
    const Item story = fixture.addStory("Sign-in screen");
    first.inUseByKind = EnvironmentUserKind::item;
    first.inUseByID = story.id;
    fixture.change(first);

    const Item idea = fixture.addItem("A darker checkout");
    const Prototype prototype =
        fixture.add(Prototype(idea.id, PrototypeMode::scratch, environmentFolder(fixture, 2)));
    fixture.add(Environment(2, EnvironmentMode::worktree, environmentFolder(fixture, 2), std::string("prototype/dark"),
                            EnvironmentUserKind::prototype, prototype.id, std::string("3020-3029"),
                            std::string("vite"), std::nullopt, std::nullopt, fixture.minutesAgo(50), std::nullopt,
                            1'300'000, EnvironmentStatus::up));
    fixture.add(Environment(3, EnvironmentMode::worktree, environmentFolder(fixture, 3), std::string("story/cart"),
                            std::nullopt, std::nullopt, std::string("3030-3039"), std::nullopt, std::nullopt,
                            std::nullopt, fixture.minutesAgo(3000), std::nullopt, 900'000, EnvironmentStatus::up));
}

EnvironmentsWindowState loadedEnvironments(ViewFixture &fixture)
{
    fillEnvironments(fixture);
    ProjectQueueSettings settings;
    settings.setupCommand = "scripts/env-up.sh $QUORL_ENV_INDEX";
    settings.stopCommand = "scripts/env-down.sh $QUORL_ENV_INDEX";
    settings.diskFloorGB = 20;
    const std::vector<std::string> listed{fixture.projectRoot.string(), environmentFolder(fixture, 1),
                                          environmentFolder(fixture, 2)};
    EnvironmentsWindowState state;
    state.content = Content::snapshot;
    state.snapshot = runTask(EnvironmentsSnapshot::load(fixture.store, fixture.projectRoot, settings, listed,
                                                        std::string("main"), 96'000'000, fixture.now));
    return state;
}

EnvironmentDisk fiveParts()
{
    EnvironmentDisk disk;
    disk.parts = {{"node_modules", 1'100'000}, {".git", 520'000}, {"dist", 380'000}, {"coverage", 240'000},
                  {"other", 160'000}};
    for (const EnvironmentDisk::Part &part : disk.parts)
        disk.totalKB += part.kb;
    return disk;
}

QWidget *environmentsWindow(ViewFixture &fixture, const EnvironmentsWindowState &state)
{
    auto *view = new EnvironmentsWindowView(environmentsSession(fixture), {}, fixture.london);
    view->present(state);
    return view;
}

EnvironmentsWindowState withIssue(Content content, std::string issue)
{
    EnvironmentsWindowState state;
    state.content = content;
    state.issue = std::move(issue);
    return state;
}

} // namespace

void addEnvironmentsWindowScreens(ScreenCatalog &catalog)
{
    const QString area = QStringLiteral("environments-window");
    const QSize size(1100, 760);
    catalog.add({area, QStringLiteral("loading"), size,
                 [](ViewFixture &fixture) { return environmentsWindow(fixture, EnvironmentsWindowState()); }});
    catalog.add({area, QStringLiteral("record-issue"), size, [](ViewFixture &fixture) {
                     return environmentsWindow(fixture, withIssue(Content::loaderIssue,
                                                                  "The record could not be read: database disk image "
                                                                  "is malformed"));
                 }});
    catalog.add({area, QStringLiteral("loaded"), size, [](ViewFixture &fixture) {
                     EnvironmentsWindowState state = loadedEnvironments(fixture);
                     state.disk = fiveParts();
                     return environmentsWindow(fixture, state);
                 }});
    catalog.add({area, QStringLiteral("measuring"), size, [](ViewFixture &fixture) {
                     EnvironmentsWindowState state = loadedEnvironments(fixture);
                     state.measuring = true;
                     return environmentsWindow(fixture, state);
                 }});
    catalog.add({area, QStringLiteral("failure"), size, [](ViewFixture &fixture) {
                     EnvironmentsWindowState state = loadedEnvironments(fixture);
                     state.disk = fiveParts();
                     state.error = "Disk could not be measured: Measuring " + environmentFolder(fixture, 2) +
                                   " took longer than 300 seconds.";
                     return environmentsWindow(fixture, state);
                 }});
    catalog.add({area, QStringLiteral("editing"), size, [](ViewFixture &fixture) {
                     EnvironmentsWindowState state = loadedEnvironments(fixture);
                     state.disk = fiveParts();
                     ProjectQueueSettings editing;
                     editing.setupCommand = "scripts/env-up.sh $QUORL_ENV_INDEX";
                     state.editing = editing;
                     auto *view = static_cast<EnvironmentsWindowView *>(environmentsWindow(fixture, state));
                     // The editor at its end, where the person works.
                     view->body()->stopField()->setFocus();
                     return static_cast<QWidget *>(view);
                 }});
    catalog.add({area, QStringLiteral("proving"), size, [](ViewFixture &fixture) {
                     EnvironmentsWindowState state = loadedEnvironments(fixture);
                     state.disk = fiveParts();
                     state.proving = true;
                     return environmentsWindow(fixture, state);
                 }});
}

} // namespace quorl::testing
