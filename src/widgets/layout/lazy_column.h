#pragma once

#include "widgets/layout/lazy_extents.h"
#include "widgets/layout/queued_call.h"

#include <QAbstractScrollArea>
#include <QMargins>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

// A scrolling column that makes the widget of a row only while the row is
// in or near the visible part, so a list of a hundred thousand rows costs
// what a few screens of it cost, to open and to leave. A row not made yet
// counts with its estimated height; once made, its widget gives the height
// for the column's width, and the rows below move when the two differ. The
// rows just below the visible part are made on later turns of the event
// loop, a few at a time. A row that takes the keyboard's focus is scrolled
// into view, or the focused part of a row taller than the view; a click
// scrolls nothing. The column itself is no stop of the Tab chain. Main
// thread only.
class LazyColumn final : public QAbstractScrollArea {
    Q_OBJECT

public:
    struct Rows {
        // The height each row takes before its widget is made and the
        // space above it: as many as there are rows.
        LazyExtents extents;
        // What the row shows: a made widget whose key comes again in the
        // next rows is kept for them instead of being made anew.
        std::function<std::string(int row)> key;
        std::function<QWidget *(int row)> make;
        // A row drawn at its own width at the left, not across the column.
        std::function<bool(int row)> natural = [](int) { return false; };
        // A made widget that holds state of its own (an expanded card) is
        // hidden rather than dropped when it scrolls far away.
        std::function<bool(QWidget *)> holdsState = [](QWidget *) { return false; };
    };

    explicit LazyColumn(QMargins padding, QWidget *parent = nullptr);
    ~LazyColumn() override;

    // The widgets of earlier rows whose key is gone are deleted once the
    // event loop turns, so a row's own click may set new rows.
    void setRows(Rows rows);
    int count() const { return m_rows.extents.count(); }
    // The widget of a row while it is made, else none.
    QWidget *made(int row) const;
    // The widgets made, in the rows' order.
    std::vector<QWidget *> madeInOrder() const;
    void scrollToRow(int row);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Made {
        QWidget *widget;
        std::string key;
    };

    void arrange();
    void showFocused();
    // The made row that holds the keyboard's focus.
    std::optional<int> focusedRow() const;
    int measured(QWidget &widget, int row) const;
    // The top of a row in the content, and the row at a point of it.
    int top(int row) const;
    int rowAt(int y) const;
    QWidget *madeFor(int row);
    void followInFocusChain(std::map<int, Made>::iterator placed);

    QMargins m_padding;
    // Their extents hold the measured heights of the rows made so far.
    Rows m_rows;
    std::vector<bool> m_measured;
    // Every row made, also the hidden ones that hold state.
    std::map<int, Made> m_made;
    // The widgets of the rows before the last setRows, by key, until a
    // row of the new ones takes them.
    std::multimap<std::string, QWidget *> m_earlier;
    int m_width = -1;
    bool m_arranging = false;
    QMetaObject::Connection m_followingFocus;
    // How many rows below the visible part the current arrangement may make.
    int m_aheadBudget = 0;
    QueuedCall m_makeAhead{*this, [this] {
        m_aheadBudget = rowsAheadPerTurn;
        arrange();
    }};
    // The rows below the visible part are made this many at a time: opening
    // a long list costs only its visible rows at once, and a scroll step
    // still finds the next ones made.
    static constexpr int rowsAheadPerTurn = 4;
};

} // namespace quorl
