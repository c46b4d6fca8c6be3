#pragma once

#include "widgets/layout/queued_call.h"

#include <QScrollArea>
#include <QTimer>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace quorl {

class TestListRow;

// The Tests page's list: the column head pinned above a scrolling column
// of rows of one height, of which only those in view are made, so a
// catalogue of thousands opens or closes a folder within a frame. A hidden
// list makes none, as its size is a guess until it is laid out, though it
// takes rows it already had back by their keys. The rows in
// view are made at once, the few past its edges on the loop's next turn,
// so the turn a list first shows in makes, lays out and draws no more than
// what shows. Lines that land in a shown list that shows no row yet are
// made out of sight, measured on the turn after and shown on the one after
// that, so the making of the first screenful, its measuring and its layout
// and paint are not one turn.
class TestList final : public QWidget {
    Q_OBJECT
public:
    // Makes the row of the line at a position; null draws nothing there.
    using MakeRow = std::function<QWidget *(int line, QWidget *parent)>;

    explicit TestList(QWidget *parent = nullptr);
    ~TestList() override;

    // What a line's row shows: a row made for an equal key is kept.
    using RowKey = std::function<std::string(int line)>;

    // Replaces the lines; rows already made are kept for the lines of equal
    // keys and moved to their new places; a row no line takes waits hidden
    // through one more call before it goes.
    void setLines(int count, RowKey key, MakeRow make);
    int lineCount() const { return m_count; }
    // The row of the line, made now when it was not yet, and shown with
    // any held out of sight; null outside.
    QWidget *row(int line);
    int madeRows() const { return int(m_made.size()); }
    // The line whose made row holds the widget, or -1.
    int lineHolding(const QWidget *widget) const;
    // Scrolls the line's row into view and puts the focus on its first
    // control.
    void focusLine(int line);
    QScrollArea &scroll() const { return *m_scroll; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The rows in view, and those past its edges too when `around`, else
    // on a later turn.
    void makeVisible(bool around = false);
    // The line's row as row() gives it, left out of sight while rows are
    // held.
    QWidget *makeRow(int line);
    // The held rows' next turn: measured once made, shown once measured.
    void heldTurn();
    // Shows the rows made while the list held them out of sight.
    void showHeld();
    // A row made, or moved to its line, after the rows around it takes its
    // place in the Tab order between them.
    void placeInTabOrder(int line, QWidget &row);
    // The made row that holds a widget, or none.
    TestListRow *rowHolding(QWidget *widget) const;
    static void keepSpare(std::map<std::string, QWidget *> &spares, const std::string &rowKey, QWidget *widget);
    bool hasSpare(const std::string &rowKey) const;
    QWidget *takeSpare(const std::string &rowKey);

    QScrollArea *m_scroll;
    QWidget *m_canvas;
    int m_count = 0;
    RowKey m_key;
    MakeRow m_make;
    // Each made row with the key it was made for: the lines it was made
    // from may be gone by the next setLines.
    std::map<int, std::pair<std::string, QWidget *>> m_made;
    // Rows of the previous lines, by key, until a line takes them over; and
    // those no line took at the call before, kept hidden for one more call.
    std::map<std::string, QWidget *> m_spare;
    std::map<std::string, QWidget *> m_older;
    QMetaObject::Connection m_followingFocus;
    QueuedCall m_makeAround{*this, [this] { makeVisible(true); }};
    // Where the first rows of a list on screen are: shown, or made and
    // waiting out of sight for their turn to be measured, or measured and
    // waiting for the turn that shows them. A row made meanwhile joins them.
    enum class Held { none, made, measured };
    Held m_held = Held::none;
    QTimer *m_heldTurn = nullptr;
};

} // namespace quorl
