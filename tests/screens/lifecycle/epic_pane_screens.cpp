#include "app/model/app_model.h"
#include "lifecycle/engine/snapshot/work_snapshot.h"
#include "lifecycle/windows/epic/epic_performance_pane.h"
#include "lifecycle/windows/epic/epic_plan_pane.h"
#include "lifecycle/windows/epic/epic_retro_pane.h"
#include "record/project_store.h"
#include "screens/lifecycle/epic_pane_scene.h"
#include "screens/screen_catalog.h"
#include "support/run_task.h"
#include "support/views/view_fixture.h"
#include "support/wait_until.h"

#include <QVBoxLayout>

namespace quorl::testing {

namespace {

using namespace std::chrono_literals;

const char *const epicPaneCard =
    "## **The checkout shipped in four days**\n\n"
    "> Two of five stories needed a second review.\n\n"
    "### What went well\n\n"
    "- The basket summary was reused as planned.\n"
    "- The card form's gate stayed green on the first run.\n\n"
    "### For the project manager\n\n"
    "- Add a lint step before the story gate: two reviews sent back formatting only.\n";

// "Checkout", planned and signed off, its build started yesterday.
Epic epicPaneSample(ViewFixture &fixture)
{
    Epic epic = fixture.addEpic("Checkout");
    epic.paragraph = "Let a shopper pay by card without leaving the checkout.";
    epic.planHash = "4f2a9c1";
    epic.signedOffAt = fixture.now - 26h;
    epic.buildStartedAt = fixture.now - 24h;
    epic.pickedUpAt = fixture.now - 23h;
    fixture.root().setRecord(fixture.store);
    return fixture.change(epic);
}

WorkSnapshot epicPaneSnapshot(ViewFixture &fixture)
{
    return runTask(WorkSnapshot::load(fixture.store, fixture.now, std::nullopt));
}

QWidget *epicPlanScene(ViewFixture &fixture, bool planned)
{
    Epic epic = epicPaneSample(fixture);
    if (!planned) {
        epic.planHash.reset();
        epic.buildStartedAt.reset();
        epic.pickedUpAt.reset();
        epic.signedOffAt.reset();
        epic = fixture.change(epic);
    }
    const WorkSnapshot snapshot = epicPaneSnapshot(fixture);
    auto *scene = new EpicPaneScene(fixture);
    scene->show(new EpicPlanPane(
        fixture.root(), fixture.store, std::make_shared<const WorkSnapshot>(snapshot), *snapshot.epic(epic.id)));
    return scene;
}

QWidget *epicPerformanceScene(ViewFixture &fixture)
{
    const Epic epic = epicPaneSample(fixture);
    // The coordinator's day: two working stretches around a wait for the person.
    const auto stretch = [&](StretchKind kind, int from, int to) {
        fixture.addStretch(epic.id, kind, fixture.now - std::chrono::hours(from), fixture.now - std::chrono::hours(to),
                           {}, StretchSubjectKind::epic);
    };
    stretch(StretchKind::working, 20, 17);
    stretch(StretchKind::waitingForInput, 17, 15);
    stretch(StretchKind::working, 9, 6);
    const WorkSnapshot snapshot = epicPaneSnapshot(fixture);
    auto *scene = new EpicPaneScene(fixture);
    scene->show(new EpicPerformancePane(
        fixture.clock, fixture.store, std::make_shared<const WorkSnapshot>(snapshot), *snapshot.epic(epic.id)));
    return scene;
}

QWidget *epicRetroScene(ViewFixture &fixture, bool written)
{
    Epic epic = epicPaneSample(fixture);
    if (written)
        epic.reportCard = epicPaneCard;
    epic = fixture.change(epic);
    const WorkSnapshot snapshot = epicPaneSnapshot(fixture);
    EpicEntry entry = *snapshot.epic(epic.id);
    entry.readyAt = fixture.now - 3h;
    if (written)
        entry.reportCardAt = fixture.now - 1h;
    else
        entry.retroStanding = RetroState::notStarted;
    auto *scene = new EpicPaneScene(fixture);
    scene->show(new EpicRetroPane(fixture.root(), fixture.store, entry, &scene->host.services));
    return scene;
}

} // namespace

void addEpicPaneScreens(ScreenCatalog &catalog)
{
    const QString area = QStringLiteral("epic-panes");
    const QSize size(1240, 860);
    catalog.add({area, QStringLiteral("plan-approved"), size,
                 [](ViewFixture &fixture) { return epicPlanScene(fixture, true); }});
    catalog.add({area, QStringLiteral("plan-none"), size,
                 [](ViewFixture &fixture) { return epicPlanScene(fixture, false); }});
    catalog.add({area, QStringLiteral("performance"), size, epicPerformanceScene});
    catalog.add({area, QStringLiteral("retro-card"), size,
                 [](ViewFixture &fixture) { return epicRetroScene(fixture, true); }});
    catalog.add({area, QStringLiteral("retro-not-started"), size,
                 [](ViewFixture &fixture) { return epicRetroScene(fixture, false); }});
}

} // namespace quorl::testing
