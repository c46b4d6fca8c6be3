#include "lifecycle/engine/actions/epic_settings_model.h"
#include "lifecycle/pages/epic_settings_pane.h"
#include "lifecycle/views/epic/epic_proposal_stories.h"
#include "lifecycle/views/epic/epic_story_picker.h"
#include "record/types/epic.h"
#include "screens/screen_catalog.h"
#include "support/run_task.h"
#include "support/views/view_fixture.h"
#include "widgets/style/lifecycle_style.h"

#include <QApplication>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorl::testing {

namespace {

// The background the epic window puts behind its panes.
class EpicSettingsBackdrop final : public QWidget {
public:
    explicit EpicSettingsBackdrop(QWidget *content)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(content);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), LifecycleStyle::background.in(palette()));
    }
};

struct EpicSettingsStage {
    bool pickedUp = false;
    bool retro = false;
};

// The pane over a stored epic, with three other epics in its snapshot of
// which one is released and one set to run tonight.
EpicSettingsPane *epicSettingsPane(ViewFixture &fixture, EpicSettingsStage stage)
{
    Epic epic = fixture.addEpic("Checkout that remembers the basket");
    epic.coordinatorRePlans = stage.retro;
    epic.holdAtPhaseGates = true;
    epic = fixture.change(epic);
    EpicEntry entry;
    entry.id = epic.id;
    entry.title = epic.title;
    if (stage.pickedUp || stage.retro)
        entry.pickedUpAt = fixture.now;
    if (stage.retro) {
        entry.buildStartedAt = fixture.now;
        entry.column = EpicColumn::retro;
    }
    WorkSnapshot snapshot;
    snapshot.epics.push_back(entry);
    for (const char *title : {"Gift cards", "Saved addresses", "Shipped last week", "Night run"}) {
        EpicEntry other;
        other.id = QUuid::createUuid();
        other.title = title;
        other.releasedAt = std::string(title) == "Shipped last week" ? std::optional<Date>(fixture.now) : std::nullopt;
        other.tonight = std::string(title) == "Night run";
        snapshot.epics.push_back(other);
    }
    auto *pane = new EpicSettingsPane(
        fixture.root(), fixture.store, std::make_shared<const WorkSnapshot>(snapshot), entry, [] {});
    runTask(pane->model().load());
    QApplication::processEvents();
    return pane;
}

QWidget *epicDeleteConfirmation(ViewFixture &fixture)
{
    auto *scene = new EpicSettingsBackdrop(epicSettingsPane(fixture, {}));
    // The dialog is drawn over the pane, as the window shows it.
    QMessageBox *box = EpicSettingsPane::confirmationDialog("Checkout that remembers the basket", scene);
    box->setWindowFlags(Qt::Widget);
    box->setAutoFillBackground(true);
    box->adjustSize();
    box->move(100, 150);
    box->show();
    return scene;
}

// The confirmation as the program asks it, a dialog of the pane's window.
QWidget *openEpicDeleteWindow(QWidget &scene)
{
    auto *pane = scene.findChild<EpicSettingsPane *>();
    if (!pane || !pane->deleteButton())
        return nullptr;
    pane->deleteButton()->click();
    QCoreApplication::processEvents();
    return pane->confirmation();
}

StoryEntry epicSettingsStory(WorkSnapshot &snapshot, const char *title, std::vector<std::string> touches,
                             std::optional<QUuid> phase, StoryColumn column, std::int64_t order, std::size_t tests)
{
    StoryEntry story;
    story.id = QUuid::createUuid();
    story.title = title;
    story.touches = std::move(touches);
    story.phaseID = phase;
    story.column = column;
    story.priorityOrder = order;
    story.tests.resize(tests);
    snapshot.stories.push_back(story);
    return story;
}

// A proposed epic of two phases (the second still empty) and a story in
// no phase, with four stories ready to build beside it.
struct EpicStoriesSample {
    WorkSnapshot snapshot;
    EpicEntry epic;
};

EpicStoriesSample epicStoriesSample()
{
    EpicStoriesSample sample;
    WorkSnapshot &snapshot = sample.snapshot;
    PhaseEntry first;
    first.id = QUuid::createUuid();
    first.position = 0;
    first.tests.resize(3);
    PhaseEntry second;
    second.id = QUuid::createUuid();
    second.position = 1;
    second.tests.resize(1);
    const StoryEntry basket = epicSettingsStory(snapshot, "Basket kept between visits", {"web", "basket"}, first.id,
                                                StoryColumn::planned, 0, 2);
    const StoryEntry pay = epicSettingsStory(snapshot, "Pay in one step with a saved card and a receipt by email",
                                             {"web", "payments", "email"}, first.id, StoryColumn::planned, 1, 1);
    const StoryEntry note = epicSettingsStory(snapshot, "Gift note at checkout", {}, std::nullopt,
                                              StoryColumn::planned, 2, 0);
    first.stories = {basket.id, pay.id};
    epicSettingsStory(snapshot, "Remember the last address", {"web"}, std::nullopt, StoryColumn::unallocated, 3, 1);
    epicSettingsStory(snapshot, "Delivery date on the product page", {"web", "catalogue"}, std::nullopt,
                      StoryColumn::unallocated, 4, 2);
    epicSettingsStory(snapshot, "Refund a cancelled order", {"payments"}, std::nullopt, StoryColumn::unallocated, 5, 0);
    epicSettingsStory(snapshot, "Order history export", {}, std::nullopt, StoryColumn::unallocated, 6, 1);
    sample.epic.id = QUuid::createUuid();
    sample.epic.title = "Checkout that remembers the basket";
    sample.epic.phases = {first, second};
    sample.epic.stories = {basket.id, pay.id, note.id};
    return sample;
}

QWidget *epicProposalStoriesScene()
{
    const EpicStoriesSample sample = epicStoriesSample();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(14, 14, 14, 14);
    column->addWidget(new EpicProposalStories(sample.epic, sample.snapshot, [] {}));
    column->addStretch(1);
    return new EpicSettingsBackdrop(content);
}

QWidget *epicPickerScene(bool existing)
{
    const EpicStoriesSample sample = epicStoriesSample();
    auto *picker = new EpicStoryPicker(
        existing ? std::optional<EpicEntry>(sample.epic) : std::nullopt,
        std::make_shared<const WorkSnapshot>(sample.snapshot), [](const std::string &, const std::vector<QUuid> &) {},
        [] {});
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(picker, 0, Qt::AlignTop | Qt::AlignLeft);
    if (!existing) {
        picker->toggle(sample.snapshot.stories[4].id, false);
        picker->toggle(sample.snapshot.stories[3].id, false);
    }
    return new EpicSettingsBackdrop(content);
}

} // namespace

void addEpicSettingsScreens(ScreenCatalog &catalog)
{
    const QString area = QStringLiteral("epic-settings");
    catalog.add({area, QStringLiteral("settings-before-pick-up"), QSize(720, 640),
                 [](ViewFixture &fixture) -> QWidget * {
                     return new EpicSettingsBackdrop(epicSettingsPane(fixture, {}));
                 }});
    catalog.add({area, QStringLiteral("settings-picked-up"), QSize(720, 520),
                 [](ViewFixture &fixture) -> QWidget * {
                     return new EpicSettingsBackdrop(epicSettingsPane(fixture, {.pickedUp = true}));
                 }});
    catalog.add({area, QStringLiteral("settings-in-retro"), QSize(720, 460),
                 [](ViewFixture &fixture) -> QWidget * {
                     return new EpicSettingsBackdrop(epicSettingsPane(fixture, {.retro = true}));
                 }});
    catalog.add({area, QStringLiteral("delete-confirmation"), QSize(720, 640), epicDeleteConfirmation, true,
                 openEpicDeleteWindow});
    catalog.add({area, QStringLiteral("proposal-stories"), QSize(460, 360),
                 [](ViewFixture &) { return epicProposalStoriesScene(); }});
    catalog.add({area, QStringLiteral("picker-new-epic"), QSize(576, 470),
                 [](ViewFixture &) { return epicPickerScene(false); }});
    catalog.add({area, QStringLiteral("picker-existing-epic"), QSize(576, 440),
                 [](ViewFixture &) { return epicPickerScene(true); }});
}

} // namespace quorl::testing
