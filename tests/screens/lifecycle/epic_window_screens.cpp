#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "lifecycle/engine/releases/releases_board_model.h"
#include "lifecycle/engine/snapshot/work_board_model.h"
#include "lifecycle/engine/snapshot/work_snapshot.h"
#include "lifecycle/pages/releases/release_popout_window.h"
#include "lifecycle/views/epic/epic_proposal_stories.h"
#include "lifecycle/views/epic/epic_story_picker.h"
#include "lifecycle/windows/epic/epic_performance_pane.h"
#include "lifecycle/windows/epic/epic_plan_pane.h"
#include "lifecycle/windows/epic/epic_window.h"
#include "lifecycle/windows/work/work_popout_window.h"
#include "record/project_store.h"
#include "record/queries/stage_completion.h"
#include "record/releases/release.h"
#include "record/releases/release_composition_operations.h"
#include "record/types/epic.h"
#include "record/types/item.h"
#include "record/types/phase.h"
#include "screens/lifecycle/epic_pane_scene.h"
#include "screens/scene_session.h"
#include "screens/screen_catalog.h"
#include "support/git_setup.h"
#include "support/run_task.h"
#include "support/views/conversation_view_fixture.h"
#include "support/views/view_fixture.h"
#include "support/wait_until.h"
#include "widgets/peeks/side_popover.h"

#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace quorl::testing {

namespace {

using namespace std::chrono_literals;
using EpicSceneKind = EpicSection::Kind;

const char *const epicWindowCard =
    "## **The checkout shipped in four days**\n\n"
    "> Two of five stories needed a second review.\n\n"
    "### What went well\n\n"
    "- The basket summary was reused as planned.\n"
    "- The card form's gate stayed green on the first run.\n";

enum class EpicWindowStage { proposal, queued, inProgress, ready };

// "Checkout" with three stories, at the given stage.
Epic epicWindowSample(ViewFixture &fixture, EpicWindowStage stage)
{
    Epic epic = fixture.addEpic("Checkout");
    epic.paragraph = "Let a shopper pay by card without leaving the checkout.";
    const bool planned = stage == EpicWindowStage::inProgress || stage == EpicWindowStage::ready;
    // Once planned: the basket phase under way, the paying phase not yet.
    std::optional<QUuid> basket;
    std::optional<QUuid> paying;
    if (planned) {
        basket = fixture.add(Phase(epic.id, 0, "Basket", "the basket adds up before paying")).id;
        paying = fixture.add(Phase(epic.id, 1, "Paying", "a card payment goes through")).id;
    }
    const std::pair<const char *, std::optional<QUuid>> stories[] = {
        {"Basket summary", basket}, {"Card form", paying}, {"Receipt email", paying}, {"Order history", std::nullopt}};
    for (const auto &[title, phase] : stories) {
        Item story = fixture.addStory(title);
        story.epicID = epic.id;
        story.phaseID = phase;
        story = fixture.change(story);
        if (planned && phase == basket) {
            story.developerConversationID = fixture
                                                .addRoleConversation(ConversationRole::developer,
                                                                     ConversationAboutKind::story, story.id,
                                                                     fixture.now - 20h)
                                                .id;
            fixture.change(story);
        }
    }
    if (stage != EpicWindowStage::proposal) {
        epic.planHash = "4f2a9c1";
        epic.signedOffAt = fixture.now - 26h;
        epic.buildStartedAt = fixture.now - 24h;
    }
    if (stage == EpicWindowStage::inProgress || stage == EpicWindowStage::ready)
        epic.pickedUpAt = fixture.now - 23h;
    if (stage == EpicWindowStage::ready)
        epic.reportCard = epicWindowCard;
    fixture.root().setRecord(fixture.store);
    return fixture.change(epic);
}

QWidget *epicWindowScene(ViewFixture &fixture, EpicWindowStage stage, EpicSection section, bool windowed)
{
    Epic epic = epicWindowSample(fixture, stage);
    auto *scene = new EpicPaneScene(fixture);
    if (stage == EpicWindowStage::inProgress) {
        const RoleConversation role = fixture.addRoleConversation(ConversationRole::coordinator,
                                                                  ConversationAboutKind::epic, epic.id, fixture.now);
        Conversation record = Conversation::create(Provider::claude, fixture.projectRoot.string(), fixture.now);
        record.id = role.id;
        record.title = "Coordinator: Checkout";
        auto runtime = std::make_shared<ConversationRuntime>(record, fixture.clock);
        runtime->put(ViewFixture::entry("1", "You", "Start the build of the epic Checkout."));
        runtime->put(ViewFixture::entry("2", "Assistant",
                                        "Phase 1 has two stories. I started **Basket summary** in environment 2 and "
                                        "queued **Card form** behind it."));
        fixture.clock.advance(ConversationRuntime::publicationDelay);
        fixture.root().shared().setConversations({runtime});
        epic.coordinatorConversationID = runtime->id();
        epic = fixture.change(epic);
    }
    WorkSnapshot snapshot = runTask(WorkSnapshot::load(fixture.store, fixture.now, std::nullopt));
    if (stage == EpicWindowStage::ready) {
        // Ready an hour ago: the retro's entry and badge.
        for (EpicEntry &entry : snapshot.epics)
            if (entry.id == epic.id) {
                entry.readyAt = fixture.now - 3h;
                entry.reportCardAt = fixture.now - 1h;
            }
    }
    EpicWindow::Hooks hooks;
    hooks.popOut = [] {};
    hooks.close = [] {};
    hooks.conversations = &scene->host.services;
    scene->show(new EpicWindow(fixture.root(), fixture.store, std::make_shared<const WorkSnapshot>(snapshot), epic.id,
        section, windowed, std::move(hooks)));
    return scene;
}

// The proposal with its story picker open. A popup is a window of its own
// that a picture of the scene would miss, so the popover, with the picker
// the window gives it, is drawn inside the scene, its arrow on the
// proposed stories once they are laid out.
class StoryPickerScene final : public QWidget {
public:
    StoryPickerScene(QWidget *epicScene, WorkSnapshot snapshot) : m_snapshot(std::move(snapshot))
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(epicScene);
        m_window = epicScene->findChild<EpicWindow *>();
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        QTimer::singleShot(0, this, [this] { openPicker(); });
    }

private:
    void openPicker()
    {
        if (!m_window || !m_window->proposalStories() || m_snapshot.epics.empty())
            return;
        auto *popover = new SidePopover(this);
        popover->setParent(this, Qt::Widget);
        popover->setContent(new EpicStoryPicker(
            m_snapshot.epics.front(), std::make_shared<const WorkSnapshot>(m_snapshot),
            [](const std::string &, const std::vector<QUuid> &) {}, [] {}));
        popover->adjustSize();
        const QWidget *stories = m_window->proposalStories();
        popover->placeFor(stories->mapTo(this, QPoint(stories->width(), stories->height() / 2)), rect(), rect());
        popover->show();
        popover->raise();
    }

    WorkSnapshot m_snapshot;
    EpicWindow *m_window = nullptr;
};

// A session of a project of its own, for each drawing, so the record does
// not grow between the two appearances.
AppModel *epicWindowSession(ViewFixture &fixture, bool git)
{
    static int drawings = 0;
    const std::filesystem::path project = fixture.app.makeProject("shop-work-" + std::to_string(++drawings));
    if (git) {
        // The releases board reads the project's tags.
        setUpGit(project, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
        setUpGit(project, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("--allow-empty"),
                           QStringLiteral("-m"), QStringLiteral("Start")});
    }
    AppModel *session = openSceneSession(fixture.root(), project);
    return session && session->record() ? session : nullptr;
}

QWidget *workPopoutScene(ViewFixture &fixture)
{
    AppModel *session = epicWindowSession(fixture, false);
    if (!session)
        return new QWidget;
    ProjectStore &store = *session->record();
    Epic epic = runTask(store.insert(Epic(std::nullopt, "Search with typos forgiven", "", "", std::nullopt,
                                          std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                          std::nullopt, std::nullopt, std::nullopt, false, false, false)));
    epic.planHash = "a1b2c3d";
    epic.signedOffAt = fixture.now - 5h;
    epic.buildStartedAt = fixture.now - 4h;
    epic.pickedUpAt = fixture.now - 4h;
    runTask(store.update(epic));
    auto *scene = new EpicPaneScene(fixture);
    WorkPopoutTarget target;
    target.project = session->project()->string() + "/";
    target.epic = epic.id;
    target.section = EpicSection{EpicSceneKind::plan, std::nullopt};
    auto *window = new WorkPopoutWindow(*session, target, {&scene->host.services, nullptr});
    scene->show(window);
    QShowEvent shown;
    QCoreApplication::sendEvent(window, &shown);
    runTask(window->board().load(session->record(), std::nullopt));
    scene->settle();
    return scene;
}

QWidget *releaseTargetScene(ViewFixture &fixture)
{
    AppModel *session = epicWindowSession(fixture, true);
    if (!session)
        return new QWidget;
    ProjectStore &store = *session->record();
    const Date at = fixture.now - 3h;
    Epic epic(std::nullopt, "Profiles with avatars", "", "", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
              std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, false, false);
    epic.signedOffAt = at;
    epic.buildStartedAt = at;
    epic = runTask(store.insert(std::move(epic)));
    runTask(store.insert(StageCompletion(Stage::epic(EpicStage::gate), epic.id, at, Party::quorl())));
    const Release release = runTask(store.perform(
        [id = epic.id](StoreSession &session) { return createRelease(session, ReleaseKind::maintenance, {id}); }));
    WorkPopoutTarget target;
    target.project = session->project()->string();
    target.release = release.id;
    auto *scene = new EpicPaneScene(fixture);
    auto *window = new WorkPopoutWindow(*session, target, {&scene->host.services, nullptr});
    if (ReleasePopoutWindow *own = window->releaseWindow())
        runTask(own->board().load(session->record(), session->project()));
    scene->show(window);
    return scene;
}

} // namespace

void addEpicWindowScreens(ScreenCatalog &catalog)
{
    const QString area = QStringLiteral("epic-window");
    const QSize size(1240, 860);
    catalog.add({area, QStringLiteral("proposal"), size, [](ViewFixture &fixture) {
                     return epicWindowScene(fixture, EpicWindowStage::proposal, EpicSection{EpicSceneKind::plan, std::nullopt},
                                            false);
                 }});
    catalog.add({area, QStringLiteral("story-picker"), size, [](ViewFixture &fixture) -> QWidget * {
                     QWidget *proposal = epicWindowScene(fixture, EpicWindowStage::proposal,
                                                         EpicSection{EpicSceneKind::plan, std::nullopt}, true);
                     return new StoryPickerScene(
                         proposal, runTask(WorkSnapshot::load(fixture.store, fixture.now, std::nullopt)));
                 }});
    catalog.add({area, QStringLiteral("queued"), size, [](ViewFixture &fixture) {
                     return epicWindowScene(fixture, EpicWindowStage::queued,
                                            EpicSection{EpicSceneKind::coordinator, std::nullopt}, true);
                 }});
    catalog.add({area, QStringLiteral("in-progress"), size, [](ViewFixture &fixture) {
                     return epicWindowScene(fixture, EpicWindowStage::inProgress,
                                            EpicSection{EpicSceneKind::coordinator, std::nullopt}, true);
                 }});
    catalog.add({area, QStringLiteral("ready-retro"), size, [](ViewFixture &fixture) {
                     return epicWindowScene(fixture, EpicWindowStage::ready, EpicSection{EpicSceneKind::retro, std::nullopt},
                                            true);
                 }});
    catalog.add({area, QStringLiteral("settings"), size, [](ViewFixture &fixture) {
                     return epicWindowScene(fixture, EpicWindowStage::queued, EpicSection{EpicSceneKind::settings, std::nullopt},
                                            true);
                 }});
    catalog.add({area, QStringLiteral("work-popout"), size, workPopoutScene});
    catalog.add({area, QStringLiteral("release-target"), size, releaseTargetScene});
}

} // namespace quorl::testing
