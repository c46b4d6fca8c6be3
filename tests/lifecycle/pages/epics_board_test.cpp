#include "app/model/app_model.h"
#include "epics_board_fixture.h"
#include "lifecycle/engine/queue/epic_queue.h"
#include "lifecycle/engine/queue/lifecycle_queue.h"
#include "lifecycle/engine/snapshot/work_board_model.h"
#include "lifecycle/models/work_route.h"
#include "lifecycle/pages/epics/epics_board.h"
#include "lifecycle/pages/epics/lifecycle_epics_page.h"
#include "lifecycle/pages/epics/queue_notes.h"
#include "lifecycle/views/cards/card_frame.h"
#include "lifecycle/views/epic/epic_story_picker.h"
#include "lifecycle/views/lifecycle_board.h"
#include "platform/theme/symbols.h"
#include "record/project_store.h"
#include "record/types/epic.h"
#include "record_builders.h"
#include "support/run_task.h"
#include "support/user_input.h"
#include "support/views/assistive_rows.h"
#include "support/views/popover_under_button.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace quorl::testing {
namespace {

EpicEntry epicsBoardEntry(const std::string &title, EpicColumn column, int order = 0)
{
    EpicEntry entry;
    entry.id = QUuid::createUuid();
    entry.title = title;
    entry.column = column;
    entry.planHash = "plan";
    if (order > 0)
        entry.queueOrder = order;
    return entry;
}

std::vector<CardFrame *> epicsBoardCards(QWidget &column)
{
    const QList<CardFrame *> found = column.findChildren<CardFrame *>(QStringLiteral("epicCard"));
    return {found.begin(), found.end()};
}

QStringList epicsBoardLabels(QWidget &widget)
{
    QStringList texts;
    for (QLabel *label : widget.findChildren<QLabel *>())
        texts << label->text();
    return texts;
}

TEST(EpicsBoardNotes, ThePlanNoteSaysWhyAPlanCannotBeBuiltOnYet)
{
    struct Case {
        const char *name;
        bool started;
        bool hasPlan;
        bool outOfDate;
        std::optional<std::string> note;
    };
    const std::vector<Case> cases{
        {"started, out of date", true, true, true, std::nullopt},
        {"started without a plan", true, false, false, std::nullopt},
        {"no plan, marked out of date", false, false, true, "no plan yet"},
        {"out of date", false, true, true, "plan out of date"},
        {"current plan", false, true, false, std::nullopt},
    };
    for (const Case &each : cases) {
        EpicEntry epic = epicsBoardEntry("Checkout", EpicColumn::proposals);
        if (each.started)
            epic.buildStartedAt = Date(Duration(1000));
        if (!each.hasPlan)
            epic.planHash.reset();
        if (each.outOfDate)
            epic.planOutOfDateAt = Date(Duration(2000));
        EXPECT_EQ(EpicsBoard::planNote(epic), each.note) << each.name;
    }
}

TEST(EpicsBoardNotes, TheQueueNoteTakesTheFailureThenTheWaitsThenTheNextEpicThenTheHold)
{
    WorkSnapshot snapshot;
    EpicEntry tonight = epicsBoardEntry("Night run", EpicColumn::queued, 1);
    tonight.tonight = true;
    EpicEntry ahead = epicsBoardEntry("Search", EpicColumn::inProgress);
    EpicEntry next = epicsBoardEntry("Checkout", EpicColumn::queued, 2);
    next.startsAfter = ahead.id;
    snapshot.epics = {tonight, ahead, next};

    const QueueNoteLook nextLook{QStringLiteral("paperplane"), QStringLiteral("Checkout next"),
                                 QStringLiteral("Checkout starts when Search is released"), false};
    struct Case {
        const char *name;
        QueueReading queue;
        std::optional<QueueNoteLook> look;
    };
    const std::vector<Case> cases{
        {"a failed and paused queue", {"The disk is full.", QueueHold::paused(), "Two stories wait", true},
         QueueNoteLook{QStringLiteral("exclamationmark.triangle"), QStringLiteral("Queue stopped"),
                       QStringLiteral("The disk is full."), true}},
        {"waits without a hold", {std::nullopt, std::nullopt, "No room; Tests running", false},
         QueueNoteLook{QStringLiteral("hourglass"), QStringLiteral("Queue waiting"),
                       QStringLiteral("No room; Tests running"), false}},
        {"nothing holds or waits", {}, nextLook},
        {"paused while work waits", {std::nullopt, QueueHold::paused(), "No room", true},
         QueueNoteLook{QStringLiteral("pause"), QStringLiteral("Queue paused"), QStringLiteral("No room"), false}},
        {"held for a sign-off", {std::nullopt, QueueHold::signOff("Checkout"), std::nullopt, false},
         QueueNoteLook{QStringLiteral("hand.raised"), QStringLiteral("Waiting for your sign-off \u00B7 Checkout"),
                       QStringLiteral("Waiting for your sign-off \u00B7 Checkout"), false}},
    };
    for (const Case &each : cases) {
        EXPECT_EQ(QueueNotes::queue(each.queue, &snapshot), each.look) << each.name;
        if (each.look) {
            EXPECT_TRUE(SymbolTable::bundled().file(each.look->symbol)) << each.name << " draws its symbol";
        }
    }
}

TEST(EpicsBoardNotes, TheNextNoteSkipsTonightEpicsAndIsEmptyWhileLoading)
{
    EXPECT_EQ(QueueNotes::next(nullptr), std::nullopt);

    WorkSnapshot snapshot;
    EpicEntry tonight = epicsBoardEntry("Night run", EpicColumn::queued, 1);
    tonight.tonight = true;
    snapshot.epics = {tonight};
    EXPECT_EQ(QueueNotes::next(&snapshot), std::nullopt);
    EXPECT_EQ(QueueNotes::queue({}, &snapshot), std::nullopt) << "nothing to say at all";

    snapshot.epics.push_back(epicsBoardEntry("Checkout", EpicColumn::queued, 2));
    EXPECT_EQ(QueueNotes::next(&snapshot),
              (QueueNoteLook{QStringLiteral("paperplane"), QStringLiteral("Checkout next"),
                             QStringLiteral("Checkout is starting"), false}));
}

TEST(EpicsBoardNotes, ThePauseButtonOffersTheOppositeOfTheQueuesState)
{
    EXPECT_EQ(QueueNotes::pause(true), (QueuePauseLook{QStringLiteral("play"), QStringLiteral("Resume the queue"), true}));
    EXPECT_EQ(QueueNotes::pause(false),
              (QueuePauseLook{QStringLiteral("pause"), QStringLiteral("Pause the queue"), false}));
    for (const bool paused : {true, false})
        EXPECT_TRUE(SymbolTable::bundled().file(QueueNotes::pause(paused).symbol)) << "the button draws its symbol";
}

using EpicsBoardTest = EpicsBoardFixture;

TEST_F(EpicsBoardTest, TheColumnsCountOnlyTheCardsTheSearchLeavesAndDropEmptiedGroups)
{
    WorkSnapshot work;
    work.epics = {epicsBoardEntry("Proposed checkout", EpicColumn::proposals),
                  epicsBoardEntry("Search", EpicColumn::queued, 1),
                  epicsBoardEntry("Checkout", EpicColumn::queued, 2),
                  epicsBoardEntry("Checkout emails", EpicColumn::inProgress),
                  epicsBoardEntry("Login", EpicColumn::retro)};
    EpicsBoard board(*session, nullptr, work,
                     {[](const EpicEntry &epic) { return epic.title.find("Checkout") != std::string::npos
                                                      || epic.title.find("checkout") != std::string::npos; },
                      {}, {}});
    const QList<BoardColumn *> columns = board.findChildren<BoardColumn *>();
    ASSERT_EQ(columns.size(), 4);
    EXPECT_EQ(epicsBoardCards(*columns[0]).size(), 1u);
    EXPECT_EQ(epicsBoardCards(*columns[1]).size(), 1u);
    EXPECT_EQ(epicsBoardCards(*columns[2]).size(), 1u);
    EXPECT_EQ(epicsBoardCards(*columns[3]).size(), 0u);
    const QStringList queued = epicsBoardLabels(*columns[1]);
    EXPECT_TRUE(queued.contains(QStringLiteral("Then"))) << "the kept group keeps its heading";
    EXPECT_FALSE(queued.contains(QStringLiteral("Next"))) << "the emptied group goes with its heading";
    EXPECT_TRUE(queued.contains(QStringLiteral("1")));
    EXPECT_TRUE(epicsBoardLabels(*columns[0]).contains(QStringLiteral("Proposals")));
}

TEST_F(EpicsBoardTest, ACardIsAsTallAsItsTitleNeedsAtTheColumnsWidth)
{
    WorkSnapshot work;
    work.epics = {epicsBoardEntry("Gift cards", EpicColumn::proposals),
                  epicsBoardEntry("Search with typos forgiven", EpicColumn::proposals),
                  epicsBoardEntry("Pay by card at checkout, in one step, with the card saved for the next order",
                                  EpicColumn::proposals)};
    EpicsBoard board(*session, nullptr, work, {});
    board.resize(1180, 820);
    board.show();
    for (int turn = 0; turn < 10; ++turn)
        QCoreApplication::processEvents();
    const std::vector<CardFrame *> cards = epicsBoardCards(*board.findChildren<BoardColumn *>().front());
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards[1]->height(), cards[0]->height()) << "a title that fits one line takes one line";
    EXPECT_GT(cards[2]->height(), cards[0]->height()) << "a title that wraps takes its lines";
}

TEST_F(EpicsBoardTest, ADropOnAQueuedCardReordersTheRecordAndOtherDropsAreDeclined)
{
    const Epic a = queuedEpic("A", 1);
    queuedEpic("B", 2);
    queuedEpic("C", 3);
    const Epic d = queuedEpic("D", 4);
    Epic proposal = runTask(store().insert(epicRecord("Proposal")));

    const WorkSnapshot work = snapshot();
    std::vector<std::pair<QUuid, std::optional<QUuid>>> drops;
    EpicsBoard board(*session, nullptr, work,
                     {{}, {}, [&](const QUuid &moved, const std::optional<QUuid> &before) {
                          drops.emplace_back(moved, before);
                      }});
    const QList<BoardColumn *> columns = board.findChildren<BoardColumn *>();
    ASSERT_EQ(columns.size(), 4);
    const std::vector<CardFrame *> queuedCards = epicsBoardCards(*columns[1]);
    ASSERT_EQ(queuedCards.size(), 4u);
    QWidget &b = *queuedCards[1];
    ASSERT_EQ(b.property("epicID").toUuid(), work.queued()[1].id);
    QWidget &proposalCard = *epicsBoardCards(*columns[0]).front();

    EXPECT_FALSE(epicsBoardDrop(b, QStringLiteral("Checkout"))) << "plain text is no epic";
    EXPECT_FALSE(epicsBoardDrop(proposalCard, d.id.toString(QUuid::WithoutBraces))) << "only queued cards take drops";
    EXPECT_FALSE(proposalCard.acceptDrops());
    EXPECT_TRUE(drops.empty());

    EXPECT_TRUE(epicsBoardDrop(b, d.id.toString(QUuid::WithoutBraces) + QStringLiteral("\nmore")));
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].first, d.id);
    EXPECT_EQ(drops[0].second, work.queued()[1].id);

    std::vector<QUuid> ids;
    for (const EpicEntry &epic : work.queued())
        ids.push_back(epic.id);
    const auto order = EpicQueue::reordered(ids, drops[0].first, drops[0].second);
    ASSERT_TRUE(order);
    runTask(EpicQueue::place(*order, session->record()));
    EXPECT_EQ(queue(), (std::vector<std::string>{"A", "D", "B", "C"}));
    EXPECT_EQ(runTask(store().fetch<Epic>(a.id))->queueOrder, 1);
    EXPECT_EQ(runTask(store().fetch<Epic>(proposal.id))->queueOrder, std::nullopt);
}

TEST(EpicsPageRules, AnEpicOpensOnItsCoordinatorItsPlannerOrItsPlan)
{
    struct Case {
        const char *name;
        bool pickedUp;
        bool hasPlan;
        bool plannedHere;
        EpicSection::Kind section;
    };
    const std::vector<Case> cases{
        {"picked up", true, false, true, EpicSection::Kind::coordinator},
        {"composed here, no plan yet", false, false, true, EpicSection::Kind::planner},
        {"no plan, planned elsewhere", false, false, false, EpicSection::Kind::plan},
        {"planned", false, true, true, EpicSection::Kind::plan},
    };
    for (const Case &each : cases) {
        EpicEntry epic = epicsBoardEntry("Checkout", EpicColumn::proposals);
        if (each.pickedUp)
            epic.pickedUpAt = Date(Duration(1000));
        if (!each.hasPlan)
            epic.planHash.reset();
        epic.plannedHere = each.plannedHere;
        EXPECT_EQ(LifecycleEpicsPage::opensAt(epic).kind, each.section) << each.name;
    }
}

TEST_F(EpicsBoardTest, ThePageReordersTheWholeQueueUnderASearchAndShowsAStaleEpicsSentence)
{
    queuedEpic("Alpha", 1);
    const Epic b = queuedEpic("Beta checkout", 2);
    queuedEpic("Gamma", 3);
    const Epic d = queuedEpic("Delta checkout", 4);
    LifecycleEpicsPage page(*session, LifecycleEpicsPage::Pane::board);
    runTask(page.board().load(session->record(), session->project()));
    page.setQuery(QStringLiteral("CHECKOUT"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Off screen, the board makes its cards on the turns after the load.
    ASSERT_TRUE(waitUntil([&page] { return page.findChildren<CardFrame *>(QStringLiteral("epicCard")).size() == 2; }));

    page.reorder(d.id, b.id);
    ASSERT_TRUE(waitUntil([&] { return queue() == std::vector<std::string>{"Alpha", "Delta checkout", "Beta checkout",
                                                                           "Gamma"}; }));

    // The page still holds the snapshot of before; Gamma leaves the record.
    runTask(page.board().load(session->record(), session->project()));
    const QUuid gamma = page.board().snapshot()->queued()[3].id;
    runTask(store().remove<Epic>(gamma));
    page.reorder(gamma, b.id);
    ASSERT_TRUE(waitUntil([&] { return session->issue().has_value(); }));
    EXPECT_EQ(session->issue(), "An epic moved out of the record.");
    EXPECT_EQ(queue(), (std::vector<std::string>{"Alpha", "Delta checkout", "Beta checkout"}));
}

TEST_F(EpicsBoardTest, ThePageTakesTheRoutesEpicOnceAndACardOpensWhereItShould)
{
    const Epic queued = queuedEpic("Checkout", 1);
    LifecycleEpicsPage page(*session, LifecycleEpicsPage::Pane::board);
    runTask(page.board().load(session->record(), session->project()));
    // Off screen, the board makes its cards on the turns after the load.
    ASSERT_TRUE(waitUntil([&page] { return page.findChild<CardFrame *>(QStringLiteral("epicCard")); }));
    CardFrame *card = page.findChild<CardFrame *>(QStringLiteral("epicCard"));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(4, 4), card->mapToGlobal(QPointF(4, 4)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(card, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(4, 4), card->mapToGlobal(QPointF(4, 4)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(card, &release);
    EXPECT_EQ(page.openEpicID(), queued.id);
    EXPECT_EQ(page.section().kind, EpicSection::Kind::plan);

    WorkRoute::shared().setEpic(EpicRoute{queued.id, EpicSection{EpicSection::Kind::retro, std::nullopt}});
    EXPECT_EQ(page.section().kind, EpicSection::Kind::plan) << "a page not on screen leaves the route";
    page.show();
    EXPECT_EQ(page.openEpicID(), queued.id);
    EXPECT_EQ(page.section().kind, EpicSection::Kind::retro);
    EXPECT_FALSE(WorkRoute::shared().epic()) << "the route is taken";
}

// "New epic" stands at the page's left end, and the story picker, wider
// than the button, opens rightwards under it.
TEST_F(EpicsBoardTest, TheNewEpicPickerOpensUnderItsButtonInsideTheWindowAndTheScreen)
{
    queuedEpic("Checkout", 1);
    LifecycleEpicsPage page(*session, LifecycleEpicsPage::Pane::board);
    page.show();
    runTask(page.board().load(session->record(), session->project()));
    ASSERT_NE(page.board().snapshot(), nullptr) << "the picker is made from the snapshot";
    const auto *button = page.findChild<QWidget *>(QStringLiteral("newEpic"));
    ASSERT_NE(button, nullptr);
    expectPopoverUnderItsButton(page, *button, [&]() -> QWidget * {
        page.startComposing();
        return page.composer();
    });
}

// Opened by its button, the picker takes the keys at once: what the person
// types names the epic rather than going nowhere.
TEST_F(EpicsBoardTest, TheNewEpicPickerTakesWhatIsTypedAsItOpens)
{
    queuedEpic("Checkout", 1);
    LifecycleEpicsPage page(*session, LifecycleEpicsPage::Pane::board);
    page.show();
    QApplication::setActiveWindow(&page);
    runTask(page.board().load(session->record(), session->project()));
    ASSERT_NE(page.board().snapshot(), nullptr);
    page.startComposing();
    ASSERT_NE(page.composer(), nullptr);
    auto *picker = page.composer()->findChild<EpicStoryPicker *>();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == picker->nameField(); }));
    testing::keyClicks(QApplication::focusWidget(), QStringLiteral("Launch"));
    EXPECT_EQ(picker->nameField()->text(), QStringLiteral("Launch"));
}

TEST_F(EpicsBoardTest, CardsAreListItemsNamedByTheirEpicThatTabReachesAndReturnOpens)
{
    queuedEpic("Checkout", 1);
    queuedEpic("Gift cards", 2);
    LifecycleEpicsPage page(*session, LifecycleEpicsPage::Pane::board);
    page.resize(1180, 820);
    page.show();
    QApplication::setActiveWindow(&page);
    runTask(page.board().load(session->record(), session->project()));
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    std::vector<QWidget *> cards;
    for (CardFrame *card : page.findChildren<CardFrame *>(QStringLiteral("epicCard")))
        cards.push_back(card);
    ASSERT_EQ(cards.size(), 2u);
    // In the queue's order, top to bottom.
    std::sort(cards.begin(), cards.end(), [&page](QWidget *one, QWidget *other) {
        return one->mapTo(&page, QPoint()).y() < other->mapTo(&page, QPoint()).y();
    });
    EXPECT_EQ(listItemNames(cards), (std::set<std::string>{"Checkout", "Gift cards"}));

    // Tab goes on from one card to the other, and Return opens its epic
    // as a click does.
    QWidget *reached = tabTowards(cards.front(), cards.back());
    ASSERT_EQ(reached, cards.back());
    testing::keyClick(reached, Qt::Key_Return);
    EXPECT_EQ(page.openEpicID(), reached->property("epicID").toUuid());
}

} // namespace
} // namespace quorl::testing
