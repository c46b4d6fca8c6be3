#include "app/model/app_model.h"
#include "core/processes/background_work.h"
#include "epics_board_fixture.h"
#include "lifecycle/engine/lifecycle_loader.h"
#include "lifecycle/engine/snapshot/work_board_model.h"
#include "lifecycle/pages/epics/epics_board.h"
#include "lifecycle/pages/epics/lifecycle_epics_page.h"
#include "lifecycle/views/cards/card_frame.h"
#include "lifecycle/views/lifecycle_blocks.h"
#include "lifecycle/views/lifecycle_board.h"
#include "record/project_store.h"
#include "record/types/epic.h"
#include "record_builders.h"
#include "support/run_task.h"
#include "support/user_input.h"
#include "support/wait_until.h"
#include "widgets/style/focus_ring.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <array>
#include <functional>
#include <map>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

EpicEntry epicsUpdateEntry(const std::string &title, EpicColumn column, int made, int order = 0)
{
    EpicEntry entry;
    entry.id = QUuid::createUuid();
    entry.title = title;
    entry.column = column;
    entry.planHash = "plan";
    entry.createdAt = Date(Duration(1000 * made));
    if (order > 0)
        entry.queueOrder = order;
    return entry;
}

EpicEntry &epicsUpdateFind(std::vector<EpicEntry> &epics, const std::string &title)
{
    const auto found = std::find_if(epics.begin(), epics.end(), [&](const EpicEntry &epic) {
        return epic.title == title;
    });
    EXPECT_NE(found, epics.end()) << title;
    return *found;
}

std::vector<BoardColumn *> epicsUpdateColumns(EpicsBoard &board)
{
    const QList<BoardColumn *> found = board.findChildren<BoardColumn *>();
    return {found.begin(), found.end()};
}

std::vector<CardFrame *> epicsUpdateCards(const BoardColumn &column)
{
    std::vector<CardFrame *> cards;
    for (QWidget *item : column.shownItems())
        if (auto *card = qobject_cast<CardFrame *>(item); card && card->objectName() == QLatin1String("epicCard"))
            cards.push_back(card);
    return cards;
}

// A column as the person reads it, top to bottom: each card by its epic's
// title, each group heading as "# " and its text.
std::vector<std::string> epicsUpdateReading(const BoardColumn &column)
{
    std::vector<std::string> read;
    for (QWidget *item : column.shownItems()) {
        if (qobject_cast<BoardGroupHeading *>(item)) {
            const QLabel *label = item->findChild<QLabel *>();
            read.push_back("# " + (label ? label->text().toStdString() : std::string()));
        } else {
            read.push_back(item->accessibleName().toStdString());
        }
    }
    return read;
}

std::string epicsUpdateCount(const BoardColumn &column)
{
    const auto *count = column.header().findChild<QLabel *>(QStringLiteral("columnCount"));
    return count ? count->text().toStdString() : std::string("none");
}

WorkSnapshot epicsUpdateSnapshot(std::vector<EpicEntry> epics)
{
    WorkSnapshot snapshot;
    snapshot.epics = std::move(epics);
    return snapshot;
}

// A board of `epics` in a shown window narrower than its four columns and
// shorter than thirty cards, once it has settled.
EpicsBoard *epicsUpdateShown(QWidget &window, AppModel &session, const std::vector<EpicEntry> &epics)
{
    window.resize(900, 500);
    auto *board = new EpicsBoard(session, nullptr, epicsUpdateSnapshot(epics), {}, &window);
    board->resize(window.size());
    window.show();
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    return board;
}

using EpicsBoardUpdateTest = EpicsBoardFixture;

TEST_F(EpicsBoardUpdateTest, ANewSnapshotPlacesEveryCardAndMakesAnewOnlyTheCardsThatShowDifferently)
{
    const std::vector<EpicEntry> before{
        epicsUpdateEntry("P1", EpicColumn::proposals, 1),     epicsUpdateEntry("P2", EpicColumn::proposals, 2),
        epicsUpdateEntry("Q1", EpicColumn::queued, 3, 1),     epicsUpdateEntry("Q2", EpicColumn::queued, 4, 2),
        epicsUpdateEntry("Q3", EpicColumn::queued, 5, 3),     epicsUpdateEntry("I1", EpicColumn::inProgress, 6),
        epicsUpdateEntry("R1", EpicColumn::retro, 7)};
    using Columns = std::array<std::vector<std::string>, 4>;
    struct Case {
        const char *name;
        std::function<void(std::vector<EpicEntry> &)> change;
        Columns columns;
        // The epics whose cards are new widgets; every other card is the
        // one shown before.
        std::vector<std::string> remade;
    };
    const std::vector<Case> cases{
        {"nothing changed", [](std::vector<EpicEntry> &) {},
         {{{"P1", "P2"}, {"# Next", "Q1", "# Then", "Q2", "# Then", "Q3"}, {"I1"}, {"R1"}}},
         {}},
        {"the queue reordered",
         [](std::vector<EpicEntry> &epics) {
             epicsUpdateFind(epics, "Q3").queueOrder = 1;
             epicsUpdateFind(epics, "Q1").queueOrder = 2;
             epicsUpdateFind(epics, "Q2").queueOrder = 3;
         },
         {{{"P1", "P2"}, {"# Next", "Q3", "# Then", "Q1", "# Then", "Q2"}, {"I1"}, {"R1"}}},
         {}},
        {"a proposal queued last",
         [](std::vector<EpicEntry> &epics) {
             EpicEntry &p1 = epicsUpdateFind(epics, "P1");
             p1.column = EpicColumn::queued;
             p1.queueOrder = 4;
         },
         {{{"P2"}, {"# Next", "Q1", "# Then", "Q2", "# Then", "Q3", "# Then", "P1"}, {"I1"}, {"R1"}}},
         {}},
        {"the first queued epic under way",
         [](std::vector<EpicEntry> &epics) { epicsUpdateFind(epics, "Q1").column = EpicColumn::inProgress; },
         {{{"P1", "P2"}, {"# Next", "Q2", "# Then", "Q3"}, {"Q1", "I1"}, {"R1"}}},
         {}},
        {"epics gone from the record",
         [](std::vector<EpicEntry> &epics) {
             std::erase_if(epics, [](const EpicEntry &epic) { return epic.title == "I1" || epic.title == "Q2"; });
         },
         {{{"P1", "P2"}, {"# Next", "Q1", "# Then", "Q3"}, {}, {"R1"}}},
         {}},
        {"epics added",
         [](std::vector<EpicEntry> &epics) {
             epics.push_back(epicsUpdateEntry("P0", EpicColumn::proposals, 0));
             epics.push_back(epicsUpdateEntry("Q0", EpicColumn::queued, 8, 0));
         },
         {{{"P0", "P1", "P2"}, {"# Next", "Q1", "# Then", "Q2", "# Then", "Q3", "# Then", "Q0"}, {"I1"}, {"R1"}}},
         {"P0", "Q0"}},
        {"an epic renamed and another's plan out of date",
         [](std::vector<EpicEntry> &epics) {
             epicsUpdateFind(epics, "Q2").title = "Q2 renamed";
             epicsUpdateFind(epics, "P2").planOutOfDateAt = Date(Duration(9000));
         },
         {{{"P1", "P2"}, {"# Next", "Q1", "# Then", "Q2 renamed", "# Then", "Q3"}, {"I1"}, {"R1"}}},
         {"Q2 renamed", "P2"}},
        {"only figures the card does not show changed",
         [](std::vector<EpicEntry> &epics) {
             epicsUpdateFind(epics, "I1").agentSeconds = 420;
             epicsUpdateFind(epics, "Q1").tokens = 12000;
         },
         {{{"P1", "P2"}, {"# Next", "Q1", "# Then", "Q2", "# Then", "Q3"}, {"I1"}, {"R1"}}},
         {}},
    };
    for (const Case &each : cases) {
        EpicsBoard board(*session, nullptr, epicsUpdateSnapshot(before), {});
        const std::vector<BoardColumn *> columns = epicsUpdateColumns(board);
        ASSERT_EQ(columns.size(), 4u);
        std::map<QUuid, QPointer<CardFrame>> shown;
        std::vector<QPointer<QWidget>> headings;
        for (BoardColumn *column : columns) {
            for (CardFrame *card : epicsUpdateCards(*column))
                shown[card->property("epicID").toUuid()] = card;
            for (QWidget *item : column->shownItems())
                if (qobject_cast<BoardGroupHeading *>(item))
                    headings.emplace_back(item);
        }

        std::vector<EpicEntry> after = before;
        each.change(after);
        board.present(epicsUpdateSnapshot(after));

        ASSERT_EQ(epicsUpdateColumns(board), columns) << each.name << ": the columns stay";
        for (std::size_t at = 0; at < columns.size(); ++at) {
            EXPECT_EQ(epicsUpdateReading(*columns[at]), each.columns[at]) << each.name << ", column " << at;
            EXPECT_EQ(epicsUpdateCount(*columns[at]), std::to_string(epicsUpdateCards(*columns[at]).size()))
                << each.name << ", column " << at;
            for (CardFrame *card : epicsUpdateCards(*columns[at])) {
                const std::string title = card->accessibleName().toStdString();
                const bool remade = std::find(each.remade.begin(), each.remade.end(), title) != each.remade.end();
                const auto old = shown.find(card->property("epicID").toUuid());
                const bool kept = old != shown.end() && old->second == card;
                EXPECT_EQ(kept, !remade) << each.name << ": the card of " << title;
                EXPECT_EQ(card->acceptDrops(), at == 1) << each.name << ": only queued cards take drops, " << title;
            }
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const auto &[id, card] : shown) {
            const bool listed = std::any_of(after.begin(), after.end(), [&](const EpicEntry &epic) {
                return epic.id == id;
            });
            if (!listed) {
                EXPECT_TRUE(card.isNull()) << each.name << ": the card of a gone epic is deleted";
            }
        }
        const auto headingsLeft = std::count_if(headings.begin(), headings.end(), [](const QPointer<QWidget> &heading) {
            return !heading.isNull();
        });
        const auto headingsShown = std::count_if(each.columns[1].begin(), each.columns[1].end(),
                                                 [](const std::string &item) { return item.starts_with("# "); });
        EXPECT_EQ(headingsLeft, std::min<long>(headingsShown, long(headings.size())))
            << each.name << ": headings are kept as far as they go and the rest deleted";
    }
}

TEST_F(EpicsBoardUpdateTest, ANewSnapshotKeepsTheScrollPositionsAndTheFocusedCard)
{
    std::vector<EpicEntry> epics;
    for (int made = 1; made <= 30; ++made)
        epics.push_back(epicsUpdateEntry("Proposal " + std::to_string(made), EpicColumn::proposals, made));
    struct Case {
        const char *name;
        std::string changed;
        std::function<void(EpicEntry &)> change;
        bool focusedKept;
    };
    const auto rename = [](EpicEntry &epic) { epic.title += " renamed"; };
    const std::vector<Case> cases{
        {"another epic renamed", "Proposal 20", rename, true},
        {"the focused epic renamed", "Proposal 6", rename, false},
        {"the focused epic queued", "Proposal 6",
         [](EpicEntry &epic) {
             epic.column = EpicColumn::queued;
             epic.queueOrder = 1;
         },
         true},
    };
    for (const Case &each : cases) {
        QWidget window;
        EpicsBoard *board = epicsUpdateShown(window, *session, epics);
        BoardColumn &proposals = *epicsUpdateColumns(*board).front();
        QScrollBar &down = *proposals.items().verticalScrollBar();
        QScrollBar &sideways = *board->board().scroller().horizontalScrollBar();
        ASSERT_GT(down.maximum(), 150) << each.name << ": thirty cards scroll";
        ASSERT_GT(sideways.maximum(), 60) << each.name << ": four columns are wider than the window";
        down.setValue(150);
        sideways.setValue(60);
        CardFrame *focused = epicsUpdateCards(proposals)[5];
        focused->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(window.focusWidget(), focused) << each.name;
        const QUuid focusedEpic = focused->property("epicID").toUuid();

        std::vector<EpicEntry> after = epics;
        each.change(epicsUpdateFind(after, each.changed));
        const QPointer<CardFrame> old = focused;
        board->present(epicsUpdateSnapshot(after));
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();

        EXPECT_EQ(down.value(), 150) << each.name;
        EXPECT_EQ(sideways.value(), 60) << each.name;
        QWidget *now = window.focusWidget();
        ASSERT_TRUE(now) << each.name;
        EXPECT_EQ(now->property("epicID").toUuid(), focusedEpic) << each.name << ": the epic's card keeps the focus";
        EXPECT_EQ(now == old.data(), each.focusedKept) << each.name;
    }
}

TEST_F(EpicsBoardUpdateTest, ThePageKeepsItsBoardAndMovesTheDroppedCardWhenTheRecordIsReordered)
{
    queuedEpic("A", 1);
    const Epic b = queuedEpic("B", 2);
    queuedEpic("C", 3);
    const Epic d = queuedEpic("D", 4);
    LifecycleEpicsPage page(*session, LifecycleEpicsPage::Pane::board);
    runTask(page.board().load(session->record(), session->project()));
    const QPointer<EpicsBoard> board = page.findChild<EpicsBoard *>();
    ASSERT_TRUE(board);
    BoardColumn &queued = *epicsUpdateColumns(*board)[1];
    // Off screen, the board makes its cards on the turns after the load.
    ASSERT_TRUE(waitUntil([&queued] { return epicsUpdateCards(queued).size() == 4; }));
    std::map<QUuid, QPointer<CardFrame>> cards;
    for (CardFrame *card : epicsUpdateCards(queued))
        cards[card->property("epicID").toUuid()] = card;
    ASSERT_EQ(cards.size(), 4u);

    ASSERT_TRUE(epicsBoardDrop(*cards.at(b.id), d.id.toString(QUuid::WithoutBraces))) << "D onto B's card";
    ASSERT_TRUE(waitUntil([&] { return queue() == std::vector<std::string>{"A", "D", "B", "C"}; }));

    runTask(page.board().load(session->record(), session->project()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(page.findChild<EpicsBoard *>(), board.data()) << "the board on screen takes the snapshot";
    const auto titles = [&queued] {
        std::vector<std::string> read;
        for (CardFrame *card : epicsUpdateCards(queued))
            read.push_back(card->accessibleName().toStdString());
        return read;
    };
    EXPECT_EQ(titles(), (std::vector<std::string>{"A", "D", "B", "C"}));
    for (CardFrame *card : epicsUpdateCards(queued))
        EXPECT_EQ(cards[card->property("epicID").toUuid()], card) << "the card of " << card->accessibleName().toStdString();

    page.setQuery(QStringLiteral("d"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(titles(), (std::vector<std::string>{"D"})) << "the search narrows in place";
    EXPECT_EQ(queued.shownItems().size(), 2u) << "D under its heading";
    EXPECT_EQ(epicsUpdateCards(queued).front(), cards[d.id]);
    EXPECT_EQ(page.findChild<EpicsBoard *>(), board.data());

    page.setPane(LifecycleEpicsPage::Pane::history);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(board.isNull()) << "the history pane takes the board's place";
}

// The page on screen over a real record, reloaded after each change: the
// card that holds the keyboard focus keeps it, by its epic, and a card that
// leaves the board hands it to its column, never to nothing.
TEST_F(EpicsBoardUpdateTest, ThePageKeepsTheFocusOnTheSameEpicsCardOrElseOnItsColumn)
{
    queuedEpic("A", 1);
    const Epic b = queuedEpic("B", 2);
    const Epic c = queuedEpic("C", 3);
    LifecycleEpicsPage page(*session, LifecycleEpicsPage::Pane::board);
    page.resize(1300, 860);
    page.show();
    page.activateWindow();
    ASSERT_TRUE(waitForWindowActive(&page));
    const auto queued = [&]() -> BoardColumn * {
        EpicsBoard *board = page.findChild<EpicsBoard *>();
        return board && epicsUpdateColumns(*board).size() == 4 ? epicsUpdateColumns(*board)[1] : nullptr;
    };
    const auto card = [&](const QUuid &epic) -> CardFrame * {
        if (BoardColumn *column = queued())
            for (CardFrame *each : epicsUpdateCards(*column))
                if (each->property("epicID").toUuid() == epic)
                    return each;
        return nullptr;
    };
    const auto reload = [&] { runTask(page.board().load(session->record(), session->project())); };
    reload();
    ASSERT_TRUE(waitUntil([&] { return card(b.id) && card(c.id); }));

    card(b.id)->setFocus(Qt::TabFocusReason);
    runTask(store().perform([id = b.id](StoreSession &write) {
        Epic epic = write.require<Epic>(id);
        epic.title = "B renamed";
        return write.update(epic);
    }));
    reload();
    ASSERT_TRUE(waitUntil([&] { return card(b.id) && card(b.id)->accessibleName() == QStringLiteral("B renamed"); }));
    EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == card(b.id); })) << "the renamed epic's card";

    card(c.id)->setFocus(Qt::TabFocusReason);
    runTask(store().perform([id = c.id](StoreSession &write) {
        write.remove<Epic>(id);
        return true;
    }));
    reload();
    ASSERT_TRUE(waitUntil([&] { return queued() && !card(c.id); }));
    EXPECT_TRUE(waitUntil([&] {
        const std::vector<CardFrame *> left = epicsUpdateCards(*queued());
        return !left.empty() && QApplication::focusWidget() == left.front();
    })) << "the first card of the column the card was in";
}

TEST_F(EpicsBoardUpdateTest, AColumnMakesCardsOnlyNearItsViewAndMoreAsItIsScrolled)
{
    std::vector<EpicEntry> epics;
    for (int made = 1; made <= 60; ++made)
        epics.push_back(epicsUpdateEntry("Proposal " + std::to_string(made), EpicColumn::proposals, made));
    QWidget window;
    EpicsBoard *board = epicsUpdateShown(window, *session, epics);
    BoardColumn &proposals = *epicsUpdateColumns(*board).front();
    EXPECT_EQ(epicsUpdateCount(proposals), "60") << "the count is of every epic, made or not";
    const std::size_t first = epicsUpdateCards(proposals).size();
    EXPECT_GE(first, EpicsBoard::firstCards);
    EXPECT_LT(first, 30u) << "a screen of cards is made, not sixty";

    // Scrolled to its end again and again, the column comes to show every
    // epic in its order.
    QScrollBar &down = *proposals.items().verticalScrollBar();
    for (int scroll = 0; scroll < 40 && epicsUpdateCards(proposals).size() < epics.size(); ++scroll) {
        down.setValue(down.maximum());
        QCoreApplication::processEvents();
    }
    std::vector<std::string> titles;
    for (const EpicEntry &epic : epics)
        titles.push_back(epic.title);
    EXPECT_EQ(epicsUpdateReading(proposals), titles);

    // A new snapshot keeps what was made: the scroll position stays.
    const int at = down.value();
    epicsUpdateFind(epics, "Proposal 3").title = "Proposal 3 renamed";
    board->present(epicsUpdateSnapshot(epics));
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(epicsUpdateCards(proposals).size(), epics.size());
    EXPECT_EQ(down.value(), at);
}

TEST_F(EpicsBoardUpdateTest, ABoardMadeAColumnATurnEndsAsOneMadeAtOnce)
{
    std::vector<EpicEntry> epics{epicsUpdateEntry("P1", EpicColumn::proposals, 1),
                                 epicsUpdateEntry("Q1", EpicColumn::queued, 2, 1),
                                 epicsUpdateEntry("Q2", EpicColumn::queued, 3, 2),
                                 epicsUpdateEntry("I1", EpicColumn::inProgress, 4),
                                 epicsUpdateEntry("R1", EpicColumn::retro, 5)};
    struct Case {
        const char *name;
        // The titles of the epics left out of the board.
        std::vector<std::string> without;
    };
    const std::vector<Case> cases{
        {"every column holds epics", {}},
        {"no proposals", {"P1"}},
        {"only the last column holds epics", {"P1", "Q1", "Q2", "I1"}},
    };
    for (const Case &each : cases) {
        std::vector<EpicEntry> shown = epics;
        std::erase_if(shown, [&each](const EpicEntry &epic) {
            return std::find(each.without.begin(), each.without.end(), epic.title) != each.without.end();
        });
        EpicsBoard atOnce(*session, nullptr, epicsUpdateSnapshot(shown), {});
        QWidget window;
        window.resize(1200, 700);
        auto *board = new EpicsBoard(*session, nullptr, std::make_shared<const WorkSnapshot>(epicsUpdateSnapshot(shown)),
                                     {}, &window, EpicsBoard::Making::columnByColumn);
        board->resize(window.size());
        window.show();
        const std::vector<BoardColumn *> columns = epicsUpdateColumns(*board);
        const std::vector<BoardColumn *> whole = epicsUpdateColumns(atOnce);
        ASSERT_EQ(columns.size(), 4u);
        for (std::size_t at = 0; at < columns.size(); ++at) {
            EXPECT_EQ(epicsUpdateCount(*columns[at]), epicsUpdateCount(*whole[at]))
                << each.name << ": the counts come with the board, column " << at;
            EXPECT_TRUE(epicsUpdateReading(*columns[at]).empty())
                << each.name << ": the cards come once the loop turns, column " << at;
        }
        const auto finished = [&] {
            for (std::size_t at = 0; at < columns.size(); ++at)
                if (epicsUpdateReading(*columns[at]) != epicsUpdateReading(*whole[at]))
                    return false;
            return true;
        };
        EXPECT_TRUE(waitUntil(finished)) << each.name << ": the columns come to read as the board made at once";
    }
}

// The epic cards of a board made but not yet shown.
std::vector<CardFrame *> epicsUpdateUnshown(const EpicsBoard &board)
{
    std::vector<CardFrame *> unshown;
    for (CardFrame *card : board.findChildren<CardFrame *>(QStringLiteral("epicCard")))
        if (!card->isVisible())
            unshown.push_back(card);
    return unshown;
}

TEST_F(EpicsBoardUpdateTest, AColumnsCardsAreMadeOutOfSightBeforeTheyShowAndASnapshotMeanwhileIsShownAsMadeAtOnce)
{
    // A turn that made a column's cards and drew them too held the window
    // for both: they are made and measured on one turn, unseen, so that
    // nothing is painted with them, and shown on a later one.
    std::vector<EpicEntry> before{epicsUpdateEntry("P1", EpicColumn::proposals, 1),
                                  epicsUpdateEntry("P2", EpicColumn::proposals, 2),
                                  epicsUpdateEntry("Q1", EpicColumn::queued, 3, 1),
                                  epicsUpdateEntry("I1", EpicColumn::inProgress, 4)};
    QWidget window;
    window.resize(1200, 700);
    auto *board = new EpicsBoard(*session, nullptr, std::make_shared<const WorkSnapshot>(epicsUpdateSnapshot(before)),
                                 {}, &window, EpicsBoard::Making::columnByColumn);
    board->resize(window.size());
    window.show();
    const std::vector<BoardColumn *> columns = epicsUpdateColumns(*board);
    ASSERT_EQ(columns.size(), 4u);
    // Turn by turn, as a wait of its own would pass over the turn between.
    for (int turn = 0; turn < 50 && epicsUpdateUnshown(*board).empty(); ++turn)
        QCoreApplication::processEvents();
    ASSERT_FALSE(epicsUpdateUnshown(*board).empty()) << "the first column's cards are made before they show";
    const std::vector<CardFrame *> unshown = epicsUpdateUnshown(*board);
    EXPECT_EQ(unshown.size(), 2u) << "the proposals' two cards, and no other column's yet";
    EXPECT_TRUE(columns[0]->shownItems().empty()) << "the column holds none of them until they show";

    // A snapshot that comes between the two turns drops what was made of
    // the one before: the board comes to read as one made at once of it.
    std::vector<EpicEntry> after = before;
    epicsUpdateFind(after, "P1").title = "P1 renamed";
    after.push_back(epicsUpdateEntry("P3", EpicColumn::proposals, 5));
    std::vector<QPointer<CardFrame>> dropped(unshown.begin(), unshown.end());
    board->present(epicsUpdateSnapshot(after));
    EpicsBoard atOnce(*session, nullptr, epicsUpdateSnapshot(after), {});
    const std::vector<BoardColumn *> whole = epicsUpdateColumns(atOnce);
    const auto finished = [&] {
        for (std::size_t at = 0; at < columns.size(); ++at)
            if (epicsUpdateReading(*columns[at]) != epicsUpdateReading(*whole[at]))
                return false;
        return true;
    };
    EXPECT_TRUE(waitUntil(finished)) << "the columns read as the newer snapshot made at once";
    EXPECT_TRUE(epicsUpdateUnshown(*board).empty()) << "no card made for the older snapshot is left unseen";
    for (const QPointer<CardFrame> &card : dropped)
        EXPECT_TRUE(card.isNull()) << "the cards made of the older snapshot are gone";
}

// The page off screen when its load lands, as when the person has gone on
// to another page meanwhile: its board makes a few cards a turn, so that
// no turn holds the other page for the whole board, and the turn the page
// is shown on shows it as a board made at once.
TEST_F(EpicsBoardUpdateTest, APageOffScreenMakesItsBoardAFewCardsATurnAndShowsItWholeOnTheTurnItIsShown)
{
    for (int made = 1; made <= 8; ++made) {
        runTask(store().insert(epicRecord("Proposal " + std::to_string(made))));
        queuedEpic("Queued " + std::to_string(made), made);
    }
    LifecycleEpicsPage page(*session, LifecycleEpicsPage::Pane::board);
    page.resize(1300, 860);
    runTask(page.board().load(session->record(), session->project()));
    EpicsBoard *board = page.findChild<EpicsBoard *>();
    ASSERT_TRUE(board);
    const auto made = [board] { return board->findChildren<CardFrame *>(QStringLiteral("epicCard")).size(); };
    EXPECT_LE(made(), EpicsBoard::itemsATurn) << "the load's own turn";
    // Turn by turn, as a wait of its own would pass over the turns between.
    for (int turn = 0; turn < 2; ++turn) {
        const qsizetype before = made();
        QCoreApplication::processEvents();
        EXPECT_LE(made() - before, EpicsBoard::itemsATurn) << "turn " << turn;
    }
    ASSERT_LT(made(), qsizetype(2 * EpicsBoard::firstCards)) << "the board is still coming when it is shown";

    page.show();
    EpicsBoard whole(*session, nullptr, page.board().sharedSnapshot(), {});
    const std::vector<BoardColumn *> columns = epicsUpdateColumns(*board);
    const std::vector<BoardColumn *> atOnce = epicsUpdateColumns(whole);
    ASSERT_EQ(columns.size(), 4u);
    for (std::size_t at = 0; at < columns.size(); ++at)
        EXPECT_EQ(epicsUpdateReading(*columns[at]), epicsUpdateReading(*atOnce[at]))
            << "column " << at << " reads whole once shown, before the loop turns";
}

// A board off screen part way through a column's first cards that takes a
// new snapshot: shown, it reads as a board made at once of that snapshot,
// and nothing made of the older one is left.
TEST_F(EpicsBoardUpdateTest, ABoardOffScreenThatTakesASnapshotPartWayShowsTheNewerOneWhole)
{
    std::vector<EpicEntry> before;
    for (int made = 1; made <= 8; ++made)
        before.push_back(epicsUpdateEntry("P" + std::to_string(made), EpicColumn::proposals, made));
    QWidget window;
    window.resize(1200, 700);
    auto *board = new EpicsBoard(*session, nullptr, std::make_shared<const WorkSnapshot>(epicsUpdateSnapshot(before)),
                                 {}, &window, EpicsBoard::Making::outOfSight);
    board->resize(window.size());
    for (int turn = 0; turn < 50 && board->findChildren<CardFrame *>(QStringLiteral("epicCard")).empty(); ++turn)
        QCoreApplication::processEvents();
    const QList<CardFrame *> early = board->findChildren<CardFrame *>(QStringLiteral("epicCard"));
    ASSERT_FALSE(early.empty());
    ASSERT_LT(std::size_t(early.size()), EpicsBoard::firstCards) << "part way through the column's first cards";
    std::vector<QPointer<CardFrame>> dropped(early.begin(), early.end());

    std::vector<EpicEntry> after = before;
    epicsUpdateFind(after, "P1").title = "P1 renamed";
    board->present(epicsUpdateSnapshot(after));
    window.show();
    EpicsBoard atOnce(*session, nullptr, epicsUpdateSnapshot(after), {});
    const std::vector<BoardColumn *> columns = epicsUpdateColumns(*board);
    const std::vector<BoardColumn *> whole = epicsUpdateColumns(atOnce);
    for (std::size_t at = 0; at < columns.size(); ++at)
        EXPECT_EQ(epicsUpdateReading(*columns[at]), epicsUpdateReading(*whole[at])) << "column " << at;
    for (const QPointer<CardFrame> &card : dropped)
        EXPECT_TRUE(card.isNull()) << "the cards made of the older snapshot are gone";
}

// A project window closed with its session keeps its pages until the
// window itself goes, after the session: the board must go then without
// reaching the session it was made for.
TEST_F(EpicsBoardUpdateTest, ABoardThatOutlivesItsClosedSessionGoesWithoutReachingIt)
{
    QWidget window;
    QPointer<EpicsBoard> board = epicsUpdateShown(window, *session, {epicsUpdateEntry("P1", EpicColumn::proposals, 1)});
    QPointer<AppModel> closed(session);
    root->closeSession(*session);
    session = nullptr;
    ASSERT_TRUE(closed.isNull()) << "the session is gone once closed";
    delete board.data();
    EXPECT_TRUE(waitForBackgroundThreads(std::chrono::seconds(10)));
}

TEST_F(EpicsBoardUpdateTest, ALoadsClearedIssueLeavesThePageAsItsSnapshotMadeIt)
{
    queuedEpic("A", 1);
    LifecycleEpicsPage page(*session, LifecycleEpicsPage::Pane::board);
    // After the page's own handling of each announcement of the load.
    std::vector<QPointer<QWidget>> notes;
    std::vector<QPointer<EpicsBoard>> boards;
    QObject::connect(&page.board().loading(), &LifecycleLoading::published, &page, [&] {
        for (QWidget *child : page.findChildren<QWidget *>())
            if (child->objectName() == QLatin1String("queueNote") || child->objectName() == QLatin1String("queuePause")) {
                notes.emplace_back(child);
                break;
            }
        boards.emplace_back(page.findChild<EpicsBoard *>());
    });
    runTask(page.board().load(session->record(), session->project()));
    ASSERT_GE(notes.size(), 2u) << "the snapshot and the cleared issue are both announced";
    for (const QPointer<QWidget> &note : notes)
        EXPECT_EQ(note.data(), notes.back().data()) << "the queue's note is made once for one snapshot";
    ASSERT_TRUE(boards.back());
    for (const QPointer<EpicsBoard> &board : boards)
        EXPECT_EQ(board.data(), boards.back().data());
}

// A card made anew for a new snapshot takes the focus as its old one had
// it: ringed where the keyboard had put it there, without a ring where the
// person had clicked it.
TEST_F(EpicsBoardUpdateTest, ACardMadeAnewIsRingedOnlyWhereTheKeyboardHadFocusedTheOldOne)
{
    const FocusRing ring;
    std::vector<EpicEntry> epics;
    for (int made = 1; made <= 3; ++made)
        epics.push_back(epicsUpdateEntry("Proposal " + std::to_string(made), EpicColumn::proposals, made));
    for (const Qt::FocusReason reason : {Qt::MouseFocusReason, Qt::TabFocusReason}) {
        const bool keyboard = reason == Qt::TabFocusReason;
        SCOPED_TRACE(keyboard ? "the keyboard" : "a click");
        QWidget window;
        EpicsBoard *board = epicsUpdateShown(window, *session, epics);
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(waitForWindowActive(&window));
        CardFrame *focused = epicsUpdateCards(*epicsUpdateColumns(*board).front())[1];
        focused->setFocus(reason);
        ASSERT_EQ(ring.ringed() == focused, keyboard);
        const QUuid focusedEpic = focused->property("epicID").toUuid();
        std::vector<EpicEntry> after = epics;
        epicsUpdateFind(after, "Proposal 2").title += " renamed";
        const QPointer<CardFrame> old = focused;
        board->present(epicsUpdateSnapshot(after));
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
        QWidget *now = window.focusWidget();
        ASSERT_TRUE(now && now != old.data()) << "the renamed epic's card is made anew";
        EXPECT_EQ(now->property("epicID").toUuid(), focusedEpic);
        EXPECT_EQ(ring.ringed() == now, keyboard);
    }
}

} // namespace
} // namespace quorl::testing
