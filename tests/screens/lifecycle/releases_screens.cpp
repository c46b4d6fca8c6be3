#include "app/model/app_model.h"
#include "lifecycle/engine/releases/releases_board_model.h"
#include "lifecycle/pages/releases/lifecycle_releases_page.h"
#include "lifecycle/pages/releases/new_release_dialog.h"
#include "lifecycle/pages/releases/release_popout_window.h"
#include "lifecycle/pages/releases/release_window.h"
#include "lifecycle/views/releases_board.h"
#include "record/project_store.h"
#include "record/queries/stage_completion.h"
#include "record/releases/deployment_operations.h"
#include "record/releases/release.h"
#include "record/releases/release_composition_operations.h"
#include "record/types/epic.h"
#include "screens/scene_session.h"
#include "screens/screen_catalog.h"
#include "support/git_setup.h"
#include "support/run_task.h"
#include "support/user_input.h"
#include "support/views/fixed_motion.h"
#include "support/views/view_fixture.h"

#include <QVBoxLayout>

namespace quorl::testing {

namespace {

using namespace std::chrono_literals;

// The session of a shop whose record holds the releases of a few months:
// one ready epic, two planned releases, one under way and one out.
struct ReleasesSample {
    AppModel *session = nullptr;
    std::optional<QUuid> planned;
    std::optional<QUuid> underWay;
    std::optional<QUuid> staging;
};

QUuid releasesSampleEpic(ProjectStore &store, Date at, const std::string &title)
{
    Epic epic(std::nullopt, title, "", "", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
              std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, false, false);
    epic.signedOffAt = at;
    epic.buildStartedAt = at;
    epic = runTask(store.insert(std::move(epic)));
    runTask(store.insert(StageCompletion(Stage::epic(EpicStage::gate), epic.id, at, Party::quorl())));
    return epic.id;
}

ReleasesSample releasesSample(ViewFixture &fixture)
{
    ReleasesSample sample;
    AppModel &root = fixture.root();
    // Each scene is drawn twice over one state folder: a folder of its own
    // for each drawing keeps the record from growing.
    static int drawings = 0;
    const std::filesystem::path project = fixture.app.makeProject("shop-" + std::to_string(++drawings));
    // The snapshot reads the project's tags from git.
    setUpGit(project, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
    writeTestFile(project / "README.md", "# Shop\n");
    setUpGit(project, {QStringLiteral("add"), QStringLiteral("README.md")});
    setUpGit(project, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("--allow-empty"), QStringLiteral("-m"),
                       QStringLiteral("Start")});
    sample.session = openSceneSession(root, project);
    if (!sample.session || !sample.session->record())
        return sample;
    ProjectStore &store = *sample.session->record();
    const Date at = fixture.now - 3h;
    const QUuid checkout = releasesSampleEpic(store, at, "Pay by card at checkout");
    const QUuid search = releasesSampleEpic(store, at, "Search with typos forgiven");
    const QUuid profiles = releasesSampleEpic(store, at, "Profiles with avatars");
    const QUuid invoices = releasesSampleEpic(store, at, "Invoices as PDF");
    releasesSampleEpic(store, fixture.now - 25min, "Gift cards");
    sample.staging = runTask(store.perform([](StoreSession &session) {
                         return setDeployment(session, "staging", "make deploy-staging", std::string("make smoke"),
                                              std::nullopt, std::nullopt);
                     })).id;
    runTask(store.perform([](StoreSession &session) {
        return setDeployment(session, "production", "make deploy", std::nullopt, std::nullopt, std::nullopt);
    }));
    sample.planned = runTask(store.perform([checkout, search](StoreSession &session) {
                         return createRelease(session, ReleaseKind::minor, {checkout, search});
                     })).id;
    const Release going = runTask(store.perform(
        [profiles](StoreSession &session) { return createRelease(session, ReleaseKind::maintenance, {profiles}); }));
    Release underWay = going;
    underWay.version = "1.4.1";
    underWay.startedAt = fixture.now - 40min;
    underWay.baseCommit = "3f9c2a7d1e0b4c6a8f5e2d1c0b9a8f7e6d5c4b3a";
    runTask(store.update(underWay));
    sample.underWay = underWay.id;
    Release out = runTask(store.perform(
        [invoices](StoreSession &session) { return createRelease(session, ReleaseKind::minor, {invoices}); }));
    out.version = "1.4.0";
    out.startedAt = fixture.now - 30h;
    out.releasedAt = fixture.now - 26h;
    out.releasedCommit = "9a8b7c6d5e4f3a2b1c0d9e8f7a6b5c4d3e2f1a0b";
    runTask(store.update(out));
    return sample;
}

// The page over the sample, loaded before it is drawn, with the peeks
// settled at once.
class ReleasesScene final : public QWidget {
public:
    explicit ReleasesScene(ViewFixture &fixture)
    {
        sample = releasesSample(fixture);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        if (!sample.session)
            return;
        page = new LifecycleReleasesPage(*sample.session, {nullptr, nullptr, &still});
        column->addWidget(page);
        runTask(page->board().load(sample.session->record(), sample.session->project()));
    }

    ReleasesSample sample;
    LifecycleReleasesPage *page = nullptr;
    FixedMotion still{true};
};

QWidget *releasePeek(ViewFixture &fixture, bool started)
{
    auto *scene = new ReleasesScene(fixture);
    if (scene->page)
        scene->page->openEntry(started ? *scene->sample.underWay : *scene->sample.planned, started);
    return scene;
}

QWidget *deploymentPeek(ViewFixture &fixture)
{
    auto *scene = new ReleasesScene(fixture);
    if (scene->page)
        scene->page->showDeployment(scene->sample.staging);
    return scene;
}

// The card a release's peek opens from, on the board the page shows now.
PeekOpening fromReleaseCard(bool started)
{
    return {[started](QWidget &shown) -> QWidget * {
        auto *scene = static_cast<ReleasesScene *>(&shown);
        for (ReleasesBoard *board : scene->findChildren<ReleasesBoard *>())
            if (board->isVisible())
                return board->card(started ? *scene->sample.underWay : *scene->sample.planned);
        return nullptr;
    }};
}

// The staging deployment's button in the page bar's deployments note,
// pressed with Space.
PeekOpening fromDeploymentButton()
{
    return {[](QWidget &scene) -> QWidget * {
                for (QWidget *button : scene.findChildren<QWidget *>(QStringLiteral("deployment")))
                    if (button->isVisible() && button->toolTip().contains(QStringLiteral("staging")))
                        return button;
                return nullptr;
            },
            [](QWidget &, QWidget &button) { keyClick(&button, Qt::Key_Space); }};
}

QWidget *newReleaseDialog(ViewFixture &fixture)
{
    auto *scene = new ReleasesScene(fixture);
    if (!scene->page)
        return scene;
    const std::optional<ReleasesSnapshot> &snapshot = scene->page->board().snapshot();
    auto *dialog = new NewReleaseDialog(*scene->sample.session, snapshot, std::nullopt, {});
    dialog->setParent(nullptr);
    delete scene;
    return dialog;
}

// The release under way in a window of its own, on its settings.
QWidget *ownWindow(ViewFixture &fixture)
{
    ReleasesSample sample = releasesSample(fixture);
    if (!sample.session)
        return new QWidget;
    WorkPopoutTarget target;
    target.project = sample.session->project()->string();
    target.release = sample.underWay;
    auto *window = new ReleasePopoutWindow(*sample.session, target, {});
    runTask(window->board().load(sample.session->record(), sample.session->project()));
    if (window->release())
        window->release()->setSection(ReleaseSection::settings);
    return window;
}

} // namespace

void addReleasesScreens(ScreenCatalog &catalog)
{
    catalog.add({QStringLiteral("releases"), QStringLiteral("page"), QSize(1280, 760),
                 [](ViewFixture &fixture) { return new ReleasesScene(fixture); }});
    catalog.add({QStringLiteral("releases"), QStringLiteral("release-peek-settings"), QSize(1280, 820),
                 [](ViewFixture &fixture) { return releasePeek(fixture, false); }, true, {}, fromReleaseCard(false)});
    catalog.add({QStringLiteral("releases"), QStringLiteral("release-peek-agent"), QSize(1280, 820),
                 [](ViewFixture &fixture) { return releasePeek(fixture, true); }, true, {}, fromReleaseCard(true)});
    catalog.add({QStringLiteral("releases"), QStringLiteral("deployment-peek"), QSize(1280, 820),
                 deploymentPeek, true, {}, fromDeploymentButton()});
    catalog.add({QStringLiteral("releases"), QStringLiteral("new-release-dialog"), QSize(461, 300),
                 newReleaseDialog});
    catalog.add({QStringLiteral("releases"), QStringLiteral("own-window"), QSize(1240, 860), ownWindow});
}

} // namespace quorl::testing
