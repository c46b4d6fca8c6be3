#pragma once

#include <QObject>

#include <functional>

namespace quorl {

class BoardColumn;

// Watches a board column whose cards are made from the top down only as
// far as its view and half a screen below reach: `look` is called once the
// loop turns after the column is scrolled or resized, for its owner to
// make what has come near. A card the keyboard walks to is scrolled into
// view, so the walk reaches every card, made as it comes near. An owner
// that gives `grown` has it called at once when the column's view is
// resized, to take the look on a turn of its own choosing.
class ColumnReach final : public QObject {
public:
    ColumnReach(BoardColumn &column, std::function<void()> look, std::function<void()> grown = {});

    // Whether the column's made items end within half a screen below its
    // view, and so want more below them.
    static bool near(const BoardColumn &column);
    // How far the column's made items reach below its view (negative
    // where they end within it).
    static int below(const BoardColumn &column);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    BoardColumn &m_column;
    std::function<void()> m_look;
    std::function<void()> m_grown;
};

} // namespace quorl
