#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "lifecycle/engine/snapshot/lifecycle_overview_model.h"
#include "lifecycle/engine/snapshot/work_board_model.h"
#include "lifecycle/pages/stories/lifecycle_stories_page.h"
#include "lifecycle/views/lifecycle_table.h"
#include "lifecycle/windows/epic/epic_window.h"
#include "lifecycle/windows/project_manager/project_manager_window.h"
#include "lifecycle/windows/story/stories_peek_cards.h"
#include "platform/views/scene_registry.h"
#include "record/project_store.h"
#include "record/queries/stage_completion.h"
#include "record/setup/finding.h"
#include "record/setup/surface.h"
#include "record/types/epic.h"
#include "record/types/event.h"
#include "record/types/input.h"
#include "record/types/item.h"
#include "record/types/role_conversation.h"
#include "record/types/subtask.h"
#include "screens/scene_session.h"
#include "screens/screen_catalog.h"
#include "support/run_task.h"
#include "support/user_input.h"
#include "support/views/conversation_view_fixture.h"
#include "support/views/fixed_motion.h"
#include "support/views/view_fixture.h"
#include "support/wait_until.h"

#include <QAccessible>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace quorl::testing {

namespace {

using namespace std::chrono_literals;

Item storiesSampleStory(ProjectStore &store, const std::string &title, ItemPriority priority, Date at,
                        std::optional<QUuid> epic = std::nullopt)
{
    return runTask(store.insert(Item(title, "", priority, 0, ItemSourceKind::person, 1, std::nullopt, std::nullopt,
                                     Resolution::story, at, std::nullopt, epic, std::nullopt, std::nullopt,
                                     std::nullopt, std::nullopt, false, PrototypeWish::optional)));
}

// A shop's stories outside epics: ready ones of every priority, one held
// by a housekeeping finding, two taken up on their own, and a few that
// reached main; and one story of the "Checkout" epic.
struct StoriesSample {
    AppModel *session = nullptr;
    std::optional<QUuid> ready;
    std::optional<QUuid> inEpic;
};

StoriesSample storiesSample(ViewFixture &fixture, const std::string &name)
{
    StoriesSample sample;
    static int drawings = 0;
    sample.session = openSceneSession(fixture.root(), fixture.app.makeProject(name + "-" + std::to_string(++drawings)));
    if (!sample.session || !sample.session->record())
        return sample;
    ProjectStore &store = *sample.session->record();
    // The stories are written one after another as the clock moves on, so
    // the list shows their ages.
    fixture.app.clock.advance(-std::chrono::hours(400));
    const Date now = sample.session->services().clock.now() + std::chrono::hours(400);
    std::chrono::hours written(400);
    const auto story = [&](const std::string &title, ItemPriority priority, std::chrono::hours age) {
        fixture.app.clock.advance(written - age);
        written = age;
        return storiesSampleStory(store, title, priority, now - age);
    };
    int days = 0;
    std::vector<std::pair<QUuid, Date>> merges;
    for (const char *title : {"Guest checkout", "Order history page", "Newsletter sign-up"}) {
        Item done = story(title, ItemPriority::normal, 400h);
        merges.emplace_back(done.id, days == 0 ? now - 2h : now - std::chrono::hours(24 * days * 4));
        ++days;
    }
    story("Dark mode for the shop", ItemPriority::low, 200h);
    Item held = story("Clean up the product images", ItemPriority::normal, 72h);
    Item coupons = story("Coupons at checkout", ItemPriority::high, 50h);
    sample.ready = coupons.id;
    const Surface page = runTask(store.insert(Surface("Checkout page", SurfaceKind::browser, "http://localhost:5173",
                                                      1, std::nullopt, std::nullopt, false, std::nullopt,
                                                      std::nullopt)));
    runTask(store.insert(Subtask(coupons.id, 0, "The coupon field", page.id, "it applies", "its colour", false)));
    runTask(store.insert(Subtask(coupons.id, 1, "The discount rule", std::nullopt, "it adds up", "speed", false)));
    story("Remember the last address", ItemPriority::normal, 30h);
    const Finding finding = runTask(store.insert(Finding(FindingKind::cleanup, "Orphaned image folder",
                                                         "It doubles the build.", "public/img", std::nullopt,
                                                         FindingStatus::open)));
    runTask(store.insert(Input(InputKind::housekeeping, finding.id, std::nullopt, std::nullopt, now - 2h,
                               Party::quorl(), std::nullopt, std::nullopt, std::nullopt, std::nullopt, held.id,
                               std::nullopt)));
    for (const char *title : {"Search with typos forgiven", "Faster product list"}) {
        Item taken = story(title, ItemPriority::high, 20h);
        const RoleConversation developer = runTask(store.insert(RoleConversation(
            ConversationRole::developer, ConversationAboutKind::story, taken.id, Provider::claude, std::nullopt,
            now - 3h)));
        taken.developerConversationID = developer.id;
        runTask(store.update(taken));
    }
    story("Ideas from the support inbox", ItemPriority::unsorted, 5h);
    for (const auto &[id, merged] : merges)
        runTask(store.insert(StageCompletion(Stage::story(StoryStage::merged), id, merged, Party::quorl())));
    Epic checkout(std::nullopt, "Checkout", "Pay by card.", "", std::nullopt, std::nullopt, std::nullopt,
                  std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, false,
                  false);
    checkout = runTask(store.insert(std::move(checkout)));
    sample.inEpic = storiesSampleStory(store, "Pay by card", ItemPriority::high, now - 10h, checkout.id).id;
    // Merged and released with its epic, so the history lists it.
    runTask(store.insert(StageCompletion(Stage::story(StoryStage::merged), *sample.inEpic, now - 2h, Party::quorl())));
    runTask(store.insert(Event(now - 1h, EventKind::released, EventSubjectKind::epic, checkout.id)));
    fixture.app.clock.advance(written);
    return sample;
}

// What a scene's views point to while it lives.
class StoriesHolder final : public QObject {
public:
    explicit StoriesHolder(ViewFixture &fixture)
        : host(fixture.clock, fixture.app.hub, LifecycleReading{nullptr, fixture.london, "/home/ann"}),
          defaults(QString::fromStdString((fixture.projectRoot / "stories-defaults.conf").string()),
                   QSettings::IniFormat)
    {
        host.motion.set(true);
        Scene work;
        work.id = QStringLiteral("lifecycle-work");
        work.content = [](const std::optional<WindowValue> &) -> QWidget * { return nullptr; };
        scenes.declare(std::move(work));
    }

    ConversationViewFixture host;
    QSettings defaults;
    SceneRegistry scenes;
    FixedMotion still{true};
};

QWidget *storiesScene(ViewFixture &fixture, LifecycleStoriesPage::Pane pane, LifecycleStoriesPage::Grouping grouping,
                      bool storyPeek, bool epicPeek)
{
    auto *scene = new QWidget;
    auto *column = new QVBoxLayout(scene);
    column->setContentsMargins(0, 0, 0, 0);
    StoriesSample sample = storiesSample(fixture, "shop-stories");
    if (!sample.session)
        return scene;
    auto *holder = new StoriesHolder(fixture);
    holder->setParent(scene);
    LifecycleStoriesPage::Services services{&holder->scenes,
                                            &holder->still,
                                            &holder->defaults,
                                            epicPeekCards(&holder->host.services),
                                            storyPeekCards(&holder->host.services, &holder->defaults),
                                            inputPeekCards(&holder->host.services)};
    auto *page = new LifecycleStoriesPage(*sample.session, pane, std::move(services));
    page->setGrouping(grouping);
    column->addWidget(page);
    runTask(page->board().load(sample.session->record(), sample.session->project()));
    if (storyPeek || epicPeek)
        page->setOpen(WorkOpen{WorkOpen::Kind::story, epicPeek ? *sample.inEpic : *sample.ready, {}});
    if (epicPeek && page->peekCard())
        if (auto *open = page->peekCard()->findChild<QPushButton *>(QStringLiteral("openEpic")))
            open->click();
    return scene;
}

// The row of the story titled `title` in the list the page shows.
QWidget *storyRow(QWidget &scene, const QString &title)
{
    for (LifecycleTable *table : scene.findChildren<LifecycleTable *>()) {
        if (!table->isVisible())
            continue;
        for (int index = 0; QWidget *row = table->row(index); ++index)
            if (QAccessibleInterface *read = QAccessible::queryAccessibleInterface(row);
                read && read->text(QAccessible::Name) == title)
                return row;
    }
    return nullptr;
}

// A ready story's peek opens from its row with Return.
PeekOpening fromStoryRow()
{
    return {[](QWidget &scene) { return storyRow(scene, QStringLiteral("Coupons at checkout")); }};
}

// An epic's peek opens from the peek of one of its stories, which opens
// from the story's row in the history: Return on the row, then Space on
// the story's way to its epic.
PeekOpening throughStoryPeek()
{
    return {[](QWidget &scene) { return storyRow(scene, QStringLiteral("Pay by card")); },
            [](QWidget &scene, QWidget &row) {
                keyClick(&row, Qt::Key_Return);
                QPushButton *openEpic = nullptr;
                waitUntil([&] {
                    openEpic = scene.findChild<QPushButton *>(QStringLiteral("openEpic"));
                    return openEpic && openEpic->isVisible();
                });
                if (!openEpic)
                    return;
                openEpic->setFocus(Qt::TabFocusReason);
                keyClick(openEpic, Qt::Key_Space);
            }};
}

// The page of a project with no story yet.
QWidget *storiesEmptyScene(ViewFixture &fixture)
{
    static int drawings = 0;
    AppModel *session = openSceneSession(fixture.root(), fixture.app.makeProject("shop-empty-" + std::to_string(++drawings)));
    if (!session || !session->record())
        return new QWidget;
    auto *page = new LifecycleStoriesPage(*session, LifecycleStoriesPage::Pane::ready, {});
    runTask(page->board().load(session->record(), session->project()));
    return page;
}

// The project manager's window of the fixture's project: its conversation
// with a short exchange, two ready epics (one card written, one still
// being written) and the housekeeping of two findings.
QWidget *projectManagerScene(ViewFixture &fixture, ProjectManagerSection section)
{
    static int drawings = 0;
    AppModel &root = fixture.root();
    AppModel *session = openSceneSession(root, fixture.app.makeProject("shop-pm-" + std::to_string(++drawings)));
    auto *scene = new QWidget;
    auto *column = new QVBoxLayout(scene);
    column->setContentsMargins(0, 0, 0, 0);
    if (!session || !session->record())
        return scene;
    ProjectStore &store = *session->record();
    const Date now = session->services().clock.now();
    Conversation record = Conversation::create(Provider::claude, session->project()->string(), now - 20min);
    record.title = "Project manager";
    record.role = ConversationRole::projectManager;
    auto manager = std::make_shared<ConversationRuntime>(record, fixture.clock);
    manager->put(ViewFixture::entry("you-1", "You", "Act on the report card of the epic \u2018Gift cards\u2019."));
    manager->put(ViewFixture::entry("reply-1", "Assistant",
                                    "The card asks for a **faster test gate**: I moved the slow browser tests to "
                                    "the nightly batch and left the unit tests in the story gate."));
    root.shared().setConversations({manager});
    fixture.clock.advance(ConversationRuntime::publicationDelay);
    const auto ready = [&](const std::string &title, std::optional<std::string> card, std::chrono::hours ago) {
        Epic epic(std::nullopt, title, "", "", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                  std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, false, false);
        epic.reportCard = std::move(card);
        epic = runTask(store.insert(std::move(epic)));
        runTask(store.insert(StageCompletion(Stage::epic(EpicStage::gate), epic.id, now - ago, Party::quorl())));
        runTask(store.insert(Event(now - ago, EventKind::released, EventSubjectKind::epic, epic.id)));
    };
    ready("Gift cards", "# The build went smoothly\nTwo phases, no surprises.", 30h);
    ready("Wish lists", std::nullopt, 5h);
    for (const char *what : {"Orphaned image folder", "A stale worktree of Search"})
        runTask(store.insert(Finding(FindingKind::cleanup, what, "It slows the build.", "scripts/", std::nullopt,
                                     FindingStatus::open)));
    auto *holder = new StoriesHolder(fixture);
    holder->setParent(scene);
    auto *window = new ProjectManagerWindow(*session, {&holder->host.services, &holder->scenes});
    column->addWidget(window);
    runTask(window->board().load(session->record(), session->project()));
    runTask(window->lifecycle().load(session->record()));
    window->setSection(section);
    return scene;
}

} // namespace

void addStoriesScreens(ScreenCatalog &catalog)
{
    using Pane = LifecycleStoriesPage::Pane;
    using Grouping = LifecycleStoriesPage::Grouping;
    const QString area = QStringLiteral("stories-pm");
    const QSize size(1180, 820);
    catalog.add({area, QStringLiteral("stories-ready"), size, [](ViewFixture &fixture) {
                     return storiesScene(fixture, Pane::ready, Grouping::none, false, false);
                 }});
    catalog.add({area, QStringLiteral("stories-by-priority"), size, [](ViewFixture &fixture) {
                     return storiesScene(fixture, Pane::ready, Grouping::priority, false, false);
                 }});
    catalog.add({area, QStringLiteral("stories-by-status"), size, [](ViewFixture &fixture) {
                     return storiesScene(fixture, Pane::ready, Grouping::status, false, false);
                 }});
    catalog.add({area, QStringLiteral("stories-history"), size, [](ViewFixture &fixture) {
                     return storiesScene(fixture, Pane::history, Grouping::none, false, false);
                 }});
    catalog.add({area, QStringLiteral("stories-nothing-yet"), size, storiesEmptyScene});
    catalog.add({area, QStringLiteral("stories-story-peek"), size,
                 [](ViewFixture &fixture) { return storiesScene(fixture, Pane::ready, Grouping::none, true, false); },
                 true, {}, fromStoryRow()});
    catalog.add({area, QStringLiteral("stories-epic-peek"), size,
                 [](ViewFixture &fixture) { return storiesScene(fixture, Pane::history, Grouping::none, false, true); },
                 true, {}, throughStoryPeek()});
    catalog.add({area, QStringLiteral("pm-conversation"), size, [](ViewFixture &fixture) {
                     return projectManagerScene(fixture, ProjectManagerSection::conversation);
                 }});
    catalog.add({area, QStringLiteral("pm-retros"), size, [](ViewFixture &fixture) {
                     return projectManagerScene(fixture, ProjectManagerSection::retros);
                 }});
    catalog.add({area, QStringLiteral("pm-housekeeping"), size, [](ViewFixture &fixture) {
                     return projectManagerScene(fixture, ProjectManagerSection::housekeeping);
                 }});
}

} // namespace quorl::testing
