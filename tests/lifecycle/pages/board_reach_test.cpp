#include "epics_board_fixture.h"
#include "lifecycle/pages/epics/epics_board.h"
#include "lifecycle/views/cards/card_frame.h"
#include "lifecycle/views/lifecycle_board.h"
#include "lifecycle/views/releases_board.h"
#include "support/user_input.h"
#include "widgets/style/focus_place.h"
#include "widgets/style/reading_tab_order.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

constexpr int boardReachCards = 40;

// One long column of a board in a short window: the column, and the card
// of the column's `index`th epic or release while it is made.
struct ReachedBoard {
    std::unique_ptr<QWidget> window;
    BoardColumn *column = nullptr;
    std::function<QWidget *(int index)> card;
};

struct BoardReachCase {
    const char *name;
    std::function<ReachedBoard(AppModel &session)> make;
};

ReachedBoard boardReachShown(std::unique_ptr<QWidget> window, BoardColumn *column,
                             std::function<QWidget *(int)> card)
{
    window->resize(1200, 500);
    window->show();
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    return {std::move(window), column, std::move(card)};
}

ReleasesSnapshot boardReachReleaseSnapshot(bool ready)
{
    ReleasesSnapshot snapshot;
    for (int made = 0; made < boardReachCards; ++made) {
        if (ready) {
            snapshot.ready.push_back({QUuid::createUuid(), "Epic " + std::to_string(made), Date()});
            continue;
        }
        ReleasesSnapshot::Entry entry;
        entry.id = QUuid::createUuid();
        entry.version = "1." + std::to_string(made) + ".0";
        entry.versionFixed = true;
        entry.column = ReleasesSnapshot::Entry::Column::planned;
        snapshot.entries.push_back(entry);
    }
    return snapshot;
}

ReachedBoard boardReachReleases(const ReleasesSnapshot &snapshot, bool ready)
{
    std::vector<QUuid> ids;
    for (const ReleasesSnapshot::ReadyEpic &epic : snapshot.ready)
        ids.push_back(epic.id);
    for (const ReleasesSnapshot::Entry &entry : snapshot.entries)
        ids.push_back(entry.id);
    auto window = std::make_unique<QWidget>();
    auto *board = new ReleasesBoard(snapshot, [](const std::string &) { return true; }, {}, {}, window.get());
    board->resize(1200, 500);
    BoardColumn *column = board->findChildren<BoardColumn *>().at(ready ? 0 : 1);
    return boardReachShown(std::move(window), column,
                           [board, ids](int index) { return board->card(ids.at(std::size_t(index))); });
}

WorkSnapshot boardReachEpicSnapshot()
{
    WorkSnapshot snapshot;
    for (int made = 0; made < boardReachCards; ++made) {
        EpicEntry epic;
        epic.id = QUuid::createUuid();
        epic.title = "Proposal " + std::to_string(made);
        epic.column = EpicColumn::proposals;
        epic.planHash = "plan";
        epic.createdAt = Date(Duration(1000 * (made + 1)));
        snapshot.epics.push_back(epic);
    }
    return snapshot;
}

ReachedBoard boardReachEpics(AppModel &session, const WorkSnapshot &snapshot = boardReachEpicSnapshot())
{
    std::vector<QUuid> ids;
    for (const EpicEntry &epic : snapshot.epics)
        ids.push_back(epic.id);
    auto window = std::make_unique<QWidget>();
    auto *board = new EpicsBoard(session, nullptr, snapshot, {}, window.get());
    board->resize(1200, 500);
    BoardColumn *column = board->findChildren<BoardColumn *>().front();
    return boardReachShown(std::move(window), column, [column, ids](int index) -> QWidget * {
        for (QWidget *item : column->shownItems())
            if (item->property("epicID").value<QUuid>() == ids.at(std::size_t(index)))
                return item;
        return nullptr;
    });
}

// The index of the card that holds the keyboard's focus, or -1.
int boardReachFocused(const ReachedBoard &board)
{
    QWidget *focus = QApplication::focusWidget();
    for (int index = 0; focus && index < boardReachCards; ++index)
        if (QWidget *card = board.card(index); card && (card == focus || card->isAncestorOf(focus)))
            return index;
    return -1;
}

bool boardReachInView(const ReachedBoard &board, QWidget &card)
{
    QWidget &view = *board.column->items().viewport();
    const QRect shown(card.mapTo(&view, QPoint(0, 0)), card.size());
    return view.rect().intersects(shown);
}

using BoardReachTest = EpicsBoardFixture;

const std::vector<BoardReachCase> &boardReachCases()
{
    static const std::vector<BoardReachCase> cases{
        {"the Epics board's proposals", [](AppModel &session) { return boardReachEpics(session); }},
        {"the Releases board's planned releases",
         [](AppModel &) { return boardReachReleases(boardReachReleaseSnapshot(false), false); }},
        {"the Releases board's ready epics",
         [](AppModel &) { return boardReachReleases(boardReachReleaseSnapshot(true), true); }},
    };
    return cases;
}

TEST_F(BoardReachTest, ACardOutOfSightIsMadeWhenItsColumnIsScrolledToIt)
{
    for (const BoardReachCase &each : boardReachCases()) {
        ReachedBoard board = each.make(*session);
        ASSERT_TRUE(board.card(0)) << each.name << ": the first card is made at once";
        EXPECT_FALSE(board.card(boardReachCards - 1)) << each.name << ": the last card waits out of sight";
        QScrollBar &down = *board.column->items().verticalScrollBar();
        for (int scroll = 0; scroll < boardReachCards && !board.card(boardReachCards - 1); ++scroll) {
            down.setValue(down.maximum());
            QCoreApplication::processEvents();
        }
        QWidget *last = board.card(boardReachCards - 1);
        ASSERT_TRUE(last) << each.name << ": scrolled to its end, the column makes its last card";
        down.setValue(down.maximum());
        QCoreApplication::processEvents();
        EXPECT_TRUE(boardReachInView(board, *last)) << each.name;
    }
}

TEST_F(BoardReachTest, TheKeyboardWalksToEveryCardOfALongColumnInOrderAndEachIsScrolledIntoView)
{
    const ReadingTabOrder readingOrder;
    for (const BoardReachCase &each : boardReachCases()) {
        ReachedBoard board = each.make(*session);
        board.window->activateWindow();
        ASSERT_TRUE(waitForWindowActive(board.window.get())) << each.name;
        ASSERT_TRUE(board.card(0)) << each.name;
        ASSERT_TRUE(focusFirstControl(*board.card(0))) << each.name << ": the first card takes the keyboard";
        std::vector<int> reached{0};
        for (int step = 0; step < 8 * boardReachCards && reached.back() < boardReachCards - 1; ++step) {
            testing::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            for (int turn = 0; turn < 3; ++turn)
                QCoreApplication::processEvents();
            const int at = boardReachFocused(board);
            if (at < 0)
                break;
            if (at == reached.back())
                continue;
            reached.push_back(at);
            EXPECT_TRUE(boardReachInView(board, *board.card(at))) << each.name << ": card " << at << " is in view";
        }
        std::vector<int> every;
        for (int index = 0; index < boardReachCards; ++index)
            every.push_back(index);
        EXPECT_EQ(reached, every) << each.name << ": Tab reaches every card, top to bottom";
    }
}

// A board with the keyboard on a card far down that shows the record
// again: the board that then shows, which has not made that card yet where
// it is made anew.
struct FarFocusCase {
    const char *name;
    std::function<ReachedBoard(AppModel &session)> make;
    std::function<ReachedBoard(ReachedBoard old, AppModel &session)> again;
};

TEST_F(BoardReachTest, TheFocusOnACardFarDownComesBackToItsCardShownInView)
{
    const auto releases = std::make_shared<ReleasesSnapshot>(boardReachReleaseSnapshot(false));
    const auto epics = std::make_shared<WorkSnapshot>(boardReachEpicSnapshot());
    const std::vector<FarFocusCase> cases{
        // The page makes its board anew for every snapshot and puts the
        // focus back on the same card.
        {"the Releases board made anew", [releases](AppModel &) { return boardReachReleases(*releases, false); },
         [releases](ReachedBoard old, AppModel &) {
             const std::optional<ReleasesBoard::Focus> focus = old.window->findChild<ReleasesBoard *>()->focus();
             EXPECT_TRUE(focus && focus->card);
             ReachedBoard made = boardReachReleases(*releases, false);
             made.window->activateWindow();
             EXPECT_TRUE(waitForWindowActive(made.window.get()));
             if (focus)
                 made.window->findChild<ReleasesBoard *>()->takeFocus(*focus);
             return made;
         }},
        // The far card's epic is renamed: its card is made again.
        {"the Epics board given a new snapshot", [epics](AppModel &session) { return boardReachEpics(session, *epics); },
         [epics](ReachedBoard old, AppModel &) {
             WorkSnapshot renamed = *epics;
             renamed.epics.back().title += " renamed";
             old.window->findChild<EpicsBoard *>()->present(renamed);
             return old;
         }},
    };
    for (const FarFocusCase &each : cases) {
        ReachedBoard old = each.make(*session);
        old.window->activateWindow();
        ASSERT_TRUE(waitForWindowActive(old.window.get())) << each.name;
        QScrollBar &down = *old.column->items().verticalScrollBar();
        for (int scroll = 0; scroll < boardReachCards && !old.card(boardReachCards - 1); ++scroll) {
            down.setValue(down.maximum());
            QCoreApplication::processEvents();
        }
        ASSERT_TRUE(old.card(boardReachCards - 1)) << each.name;
        ASSERT_TRUE(focusFirstControl(*old.card(boardReachCards - 1))) << each.name;

        ReachedBoard made = each.again(std::move(old), *session);
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        EXPECT_EQ(boardReachFocused(made), boardReachCards - 1) << each.name;
        ASSERT_TRUE(made.card(boardReachCards - 1)) << each.name;
        EXPECT_TRUE(boardReachInView(made, *made.card(boardReachCards - 1))) << each.name << ": scrolled into view";
    }
}

} // namespace
} // namespace quorl::testing
