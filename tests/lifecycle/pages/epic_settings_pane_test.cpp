#include "conversation_tools_fixture.h"
#include "lifecycle/engine/actions/epic_settings_model.h"
#include "lifecycle/pages/epic_settings_pane.h"
#include "lifecycle/views/lifecycle_record_issue.h"
#include "lifecycle/views/work/work_pane_header.h"
#include "record/types/epic.h"
#include "support/user_input.h"
#include "support/wait_until.h"
#include "widgets/text/elided_label.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

namespace quorl::testing {
namespace {

class EpicSettingsPaneTest : public ConversationToolsTest {
protected:
    EpicSettingsPaneTest() { open(); }

    Epic addEpic(const std::string &title) { return runTask(store().insert(epicRecord(title))); }
    static EpicEntry entryOf(const Epic &epic)
    {
        EpicEntry entry;
        entry.id = epic.id;
        entry.title = epic.title;
        return entry;
    }
    std::unique_ptr<EpicSettingsPane> pane(const EpicEntry &entry, WorkSnapshot snapshot = {})
    {
        if (snapshot.epics.empty())
            snapshot.epics = {entry};
        auto made = std::make_unique<EpicSettingsPane>(*session, session->record(),
            std::make_shared<const WorkSnapshot>(std::move(snapshot)), entry, [this] { ++closed; });
        made->resize(800, 700);
        made->show();
        settle(*made);
        return made;
    }
    // Lets the pane's read land and its redraw run.
    static void settle(EpicSettingsPane &pane)
    {
        runTask(pane.model().load());
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
    }
    static QStringList labels(const QWidget &pane)
    {
        QStringList found;
        for (const QLabel *label : pane.findChildren<QLabel *>(QStringLiteral("blockLabel")))
            found.append(label->text());
        return found;
    }
    static QStringList explanations(const QWidget &pane)
    {
        QStringList found;
        for (const QLabel *label : pane.findChildren<QLabel *>(QStringLiteral("explanation")))
            found.append(label->text());
        return found;
    }

    int closed = 0;
};

TEST_F(EpicSettingsPaneTest, TheSectionsFollowTheEntry)
{
    const Epic epic = addEpic("Tea club");
    const Date at = clock.now();
    struct Case {
        const char *name;
        std::function<void(EpicEntry &)> entry;
        QStringList sections;
        bool deletable;
        std::optional<QString> note;
    };
    const QStringList all{QStringLiteral("Plan edits"), QStringLiteral("Phase tests"), QStringLiteral("Starts after")};
    const QStringList two{QStringLiteral("Plan edits"), QStringLiteral("Phase tests")};
    const std::vector<Case> cases{
        {"proposed", [](EpicEntry &) {}, all, true, std::nullopt},
        {"picked up", [at](EpicEntry &e) { e.pickedUpAt = at; }, two, true, std::nullopt},
        {"tonight", [](EpicEntry &e) { e.tonight = true; }, two, true, std::nullopt},
        {"building",
         [at](EpicEntry &e) {
             e.column = EpicColumn::inProgress;
             e.pickedUpAt = at;
             e.buildStartedAt = at;
         },
         two, false, std::nullopt},
        {"in retro",
         [at](EpicEntry &e) {
             e.column = EpicColumn::retro;
             e.pickedUpAt = at;
             e.buildStartedAt = at;
         },
         two, false, QStringLiteral("ready: settled")},
        {"in history", [](EpicEntry &e) { e.column = EpicColumn::history; }, all, true,
         QStringLiteral("ready: settled")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EpicEntry entry = entryOf(epic);
        c.entry(entry);
        auto shown = pane(entry);
        EXPECT_EQ(labels(*shown), c.sections);
        EXPECT_EQ(shown->deleteButton() != nullptr, c.deletable);
        auto *header = shown->findChild<WorkPaneHeader *>();
        ASSERT_TRUE(header);
        EXPECT_EQ(header->label()->text(), QStringLiteral("Settings"));
        EXPECT_EQ(header->note() ? std::optional<QString>(header->note()->text()) : std::nullopt, c.note);
    }
}

TEST_F(EpicSettingsPaneTest, AnEpicWithNoLiveRecordShowsTheProgressIndicatorAndNoControls)
{
    Epic epic = addEpic("Tea club");
    runTask(store().remove<Epic>(epic.id));
    auto shown = pane(entryOf(epic));
    EXPECT_TRUE(shown->findChild<QProgressBar *>());
    EXPECT_TRUE(labels(*shown).isEmpty());
    EXPECT_EQ(shown->deleteButton(), nullptr);
    EXPECT_FALSE(shown->findChild<LifecycleRecordIssue *>());
}

TEST_F(EpicSettingsPaneTest, AChangeShowsItsExplanationAtOnceAndIsSaved)
{
    const Epic epic = addEpic("Tea club");
    auto shown = pane(entryOf(epic));
    EXPECT_EQ(explanations(*shown)[0],
              QStringLiteral("Every change the coordinator makes to the plan waits for your sign-off."));
    // The right-hand segment is "Allow automatically".
    QWidget *planEdits = shown->findChild<QWidget *>(QStringLiteral("planEdits"));
    ASSERT_TRUE(planEdits);
    testing::mouseClick(planEdits, Qt::LeftButton, {}, QPoint(planEdits->sizeHint().width() - 4, 4));
    QCoreApplication::processEvents();
    EXPECT_TRUE(explanations(*shown)[0].startsWith(QStringLiteral("The coordinator\u2019s changes to phases")))
        << "before the save ends";
    EXPECT_TRUE(waitUntil([&] { return runTask(store().fetch<Epic>(epic.id))->coordinatorRePlans; }));
}

TEST_F(EpicSettingsPaneTest, StartsAfterOffersNothingFirstThenTheOtherUnreleasedEpicsNotSetForTonight)
{
    Epic epic = addEpic("Tea club");
    const Epic basket = addEpic("Basket");
    const Epic gift = addEpic("Gift cards");
    EpicEntry own = entryOf(epic);
    EpicEntry released = entryOf(addEpic("Shipped"));
    released.releasedAt = clock.now();
    EpicEntry tonight = entryOf(addEpic("Overnight"));
    tonight.tonight = true;
    WorkSnapshot snapshot;
    snapshot.epics = {entryOf(gift), released, own, tonight, entryOf(basket)};
    auto shown = pane(own, snapshot);
    QComboBox *choice = shown->startsAfter();
    ASSERT_TRUE(choice);
    QStringList rows;
    for (int index = 0; index < choice->count(); ++index)
        rows.append(choice->itemText(index));
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Nothing"), QStringLiteral("Gift cards"), QStringLiteral("Basket")}));
    EXPECT_EQ(choice->currentIndex(), 0);

    Q_EMIT choice->activated(2);
    EXPECT_TRUE(waitUntil([&] { return runTask(store().fetch<Epic>(epic.id))->startsAfterEpicID == basket.id; }));

    // A stored epic that is no candidate any more matches no row.
    epic = *runTask(store().fetch<Epic>(epic.id));
    epic.startsAfterEpicID = released.id;
    runTask(store().update(epic));
    settle(*shown);
    EXPECT_EQ(shown->startsAfter()->currentIndex(), -1);

    WorkSnapshot alone;
    alone.epics = {own};
    shown->setSnapshot(std::make_shared<const WorkSnapshot>(alone), own);
    settle(*shown);
    EXPECT_EQ(shown->startsAfter()->count(), 1);
}

TEST_F(EpicSettingsPaneTest, DeletingAsksFirstThenClosesOnceAndARefusalKeepsTheWindow)
{
    const Epic epic = addEpic("Tea club");
    auto shown = pane(entryOf(epic));
    shown->deleteButton()->click();
    QCoreApplication::processEvents();
    QMessageBox *box = shown->confirmation();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), QStringLiteral("Delete \u2018Tea club\u2019?"));
    EXPECT_EQ(box->informativeText(), QStringLiteral("Its stories go back to Stories."));
    box->reject();
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown->model().deleting());
    EXPECT_TRUE(runTask(store().fetch<Epic>(epic.id)).has_value());

    shown->deleteButton()->click();
    QCoreApplication::processEvents();
    ASSERT_TRUE(shown->confirmation());
    shown->confirmation()->findChild<QPushButton *>(QStringLiteral("confirmDelete"))->click();
    EXPECT_TRUE(waitUntil([&] { return closed == 1; }));
    EXPECT_EQ(runTask(store().fetch<Epic>(epic.id)), std::nullopt);

    Epic built = epicRecord("Built");
    built.signedOffAt = clock.now();
    built.buildStartedAt = clock.now();
    built = runTask(store().insert(built));
    // The snapshot is older than the build start: the button still shows.
    auto late = pane(entryOf(built));
    late->deleteButton()->click();
    QCoreApplication::processEvents();
    late->confirmation()->findChild<QPushButton *>(QStringLiteral("confirmDelete"))->click();
    EXPECT_TRUE(waitUntil([&] { return late->findChild<LifecycleRecordIssue *>() != nullptr; }));
    EXPECT_EQ(late->findChild<LifecycleRecordIssue *>()->text().text(),
              QStringLiteral("\u2018Built\u2019's build has started; its coordinator drops what will not be built."));
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(labels(*late).isEmpty()) << "the settings stay";
}

} // namespace
} // namespace quorl::testing
