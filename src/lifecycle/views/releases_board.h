#pragma once

#include "lifecycle/engine/releases/releases_snapshot.h"
#include "widgets/style/focus_place.h"

#include <QHash>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace quorl {

class BoardColumn;
class LifecycleBoard;

// The four columns of the Releases page: the ready epics waiting for a
// release, then the planned, releasing and released releases, filtered by
// the page's search. It keeps nothing: the page builds it again for each
// snapshot and search. A column makes its cards from the top down only as
// far as its view and half a screen below reach, and more as it is
// scrolled (the keyboard's walk scrolls it too) or grows, so a board of
// hundreds of releases opens in the time of a few screens.
class ReleasesBoard final : public QWidget {
    Q_OBJECT
public:
    static constexpr double minColumnWidth = 288;

    using Matches = std::function<bool(const std::string &)>;

    ReleasesBoard(const ReleasesSnapshot &snapshot, Matches matches,
                  std::function<void(const ReleasesSnapshot::Entry &)> open,
                  std::function<void(const QUuid &epic)> release, QWidget *parent = nullptr);

    // An entry is shown when its version or one of its epics matches.
    static bool shows(const ReleasesSnapshot::Entry &entry, const Matches &matches);
    // The note of the released column when it lists nothing.
    static QString releasedNote(const ReleasesSnapshot &snapshot);

    LifecycleBoard &board() const { return *m_board; }

    // Where the keyboard focus stands on the board: the card that holds it
    // (a release's or a ready epic's, by its id), the control's place in
    // that card (none for the card itself), the card's column and how the
    // focus came there.
    struct Focus {
        std::optional<QUuid> card;
        std::optional<int> place;
        int column = 0;
        Qt::FocusReason reason = Qt::OtherFocusReason;
    };
    // None while the focus is off the board.
    std::optional<Focus> focus() const;
    // Puts the focus where it stood on a board this one replaces: on the
    // same card, else on the first card of its column (or what of the
    // column takes the keyboard), else on the board's first control.
    void takeFocus(const Focus &focus);

    // The card of a release or a ready epic; null while the board does not
    // show it, or has not made it yet.
    QWidget *card(const QUuid &id) const { return m_cardsByID.value(id); }

    // The cards a column makes at first, before it knows its height.
    static constexpr std::size_t firstCards = 6;

private:
    // A card the board shows, made when its column comes near it.
    struct Wanted {
        QUuid id;
        std::function<QWidget *()> make;
    };

    // Makes the column's cards from the last made one up to `count`.
    void makeUntil(std::size_t column, std::size_t count);
    // The column's next card, made.
    QWidget *makeCard(std::size_t column);
    // More cards for a column whose made ones end within half a screen
    // below its view.
    void reach(std::size_t column);

    LifecycleBoard *m_board;
    std::vector<BoardColumn *> m_columns;
    std::vector<std::vector<Wanted>> m_wanted;
    std::vector<std::size_t> m_made;
    QHash<QUuid, QWidget *> m_cardsByID;
    QHash<const QWidget *, QUuid> m_idsByCard;
};

} // namespace quorl
