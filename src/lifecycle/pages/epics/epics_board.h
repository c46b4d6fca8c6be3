#pragma once

#include "lifecycle/engine/snapshot/work_snapshot.h"
#include "lifecycle/views/cards/story_cards.h"

#include <QHash>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorl {

class AppModel;
class BoardColumn;
class CardFrame;
class LifecycleBoard;
class SceneRegistry;

// The project's epics in four columns: Proposals, Queued (in the queue's
// groups), In progress and Retro. A new snapshot updates the board in
// place: the columns stay, and so do the cards whose epic shows as it did,
// so a change to a few epics costs a few cards, and the columns' scroll
// positions and the focused card are kept. A column makes its cards from
// the top down only as far as its view and half a screen below reach, and
// more as it is scrolled or grows, so a board of hundreds of epics opens in
// the time of a few screens. Only queued cards are dragged, and only they
// take a drop: an epic dropped on a queued card goes directly before it.
class EpicsBoard final : public QWidget {
    Q_OBJECT
public:
    static constexpr double minColumnWidth = 288;

    struct Actions {
        // The page's search test; a card shows only when it passes.
        std::function<bool(const EpicEntry &)> matches;
        std::function<void(const EpicEntry &)> open;
        // The dragged epic and the one it is dropped before.
        std::function<void(const QUuid &moved, const std::optional<QUuid> &before)> reorder;
    };

    // How a new board makes its columns' first cards: all before the
    // constructor returns; on a board that comes on screen, one column a
    // turn of the event loop, so that no turn makes and draws the whole
    // board at once; or on a board made off screen, a few cards a turn
    // until it is shown, when what is still to come of them is made at
    // once, so that the board appears whole as a person first sees it.
    enum class Making { atOnce, columnByColumn, outOfSight };

    EpicsBoard(AppModel &model, SceneRegistry *scenes, std::shared_ptr<const WorkSnapshot> snapshot, Actions actions,
               QWidget *parent = nullptr, Making making = Making::atOnce);
    EpicsBoard(AppModel &model, SceneRegistry *scenes, const WorkSnapshot &snapshot, Actions actions,
               QWidget *parent = nullptr);
    ~EpicsBoard() override;

    // The note line of a card: why its plan cannot be built on yet.
    static std::optional<std::string> planNote(const EpicEntry &epic);

    // Shows `snapshot`, which the board keeps for the cards it makes as
    // their columns scroll, and the page's search as it stands.
    void present(std::shared_ptr<const WorkSnapshot> snapshot);
    void present(const WorkSnapshot &snapshot);

    LifecycleBoard &board() const { return *m_board; }

    // The cards a column makes at first, and at least as many items as it
    // showed.
    static constexpr std::size_t firstCards = 6;
    // The items a column makes at most on one turn as its view comes near
    // its end.
    static constexpr std::size_t itemsATurn = 4;

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Card;
    // What a column shows at one place: a group's heading, or an epic's card.
    struct Wanted {
        QString heading;
        // In the board's snapshot, which the board holds as long as this.
        const EpicEntry *epic = nullptr;
        bool queued = false;
    };

    // Drops the board's share of a snapshot it no longer shows, and what
    // it wanted of it, off the main thread.
    void letGo(std::shared_ptr<const WorkSnapshot> snapshot);
    // What the epic's card shows, its story lines among them: worked out
    // only for the cards made or kept, not for every epic of the board.
    EpicCardValues cardValues(const EpicEntry &epic) const;

    CardFrame *card(const Wanted &wanted, int column, QHash<QUuid, Card> &made);
    QWidget *item(const Wanted &wanted, int column, QHash<QUuid, Card> &made,
                  std::vector<std::pair<QString, QWidget *>> &headings);
    // More items for a column whose made items end within half a screen
    // below its view, towards half a screen below it; whether it made any.
    bool reachFurther(std::size_t column);
    // The column's reach on the next turn of the loop that takes no other.
    void reachSoon(std::size_t column);
    // The reach of one column that wants it, or else the first cards of
    // the next column still waiting for them.
    void makeWaitingColumn();
    // The first items of a waiting column, at most `most` more of them,
    // made and measured but not yet shown: its turn is taken in two, or
    // in more on a board off screen.
    void measureColumn(std::size_t column, std::size_t most);
    // Whether the measured items hold all of their column's first items.
    bool measuredWhole() const;
    // Makes and shows at once what the columns still wait for.
    void makeEveryWaitingColumn();
    void showMeasured();
    void dropMeasured();
    // The items from the column's top that hold its first cards, and at
    // least `shown`.
    std::size_t firstItems(std::size_t column, std::size_t shown) const;
    // Puts the focus on the first card of column `at`, else on what of
    // the column or the board takes the keyboard.
    void focusColumn(std::size_t at);

    AppModel &m_model;
    // Held from the start: a closed project window keeps its pages after
    // their session has gone, and the board lets its snapshot go as it goes.
    SceneRegistry *m_scenes;
    Actions m_actions;
    std::shared_ptr<const WorkSnapshot> m_snapshot;
    std::array<BoardColumn *, 4> m_columns{};
    LifecycleBoard *m_board;
    std::array<std::vector<Wanted>, 4> m_wanted;
    // The items made of each column's wanted ones, from its top.
    std::array<std::vector<QWidget *>, 4> m_items;
    // Columns of a board made column by column whose first cards are
    // still to come.
    std::array<bool, 4> m_waiting{};
    // The next turn of the event loop for a column's reach or a waiting
    // column, and the columns whose reach below the view is due: a turn
    // takes one column, so that no turn fills the whole board.
    QTimer *m_columnTurn = nullptr;
    std::array<bool, 4> m_reaching{};
    // A waiting column's first items, made and measured on one turn to be
    // shown on the next; the column waits until they are.
    struct Measured;
    std::unique_ptr<Measured> m_measured;
    // A board made off screen not yet shown: its turns make a few cards
    // each, and it makes the rest of its first cards when it is shown.
    bool m_outOfSight = false;
    QHash<QUuid, Card> m_cards;
    std::vector<std::pair<QString, QWidget *>> m_headings;
    // Kept cards that change columns in the update under way, each with
    // the column it leaves.
    std::vector<std::pair<CardFrame *, int>> m_moving;
};

} // namespace quorl
