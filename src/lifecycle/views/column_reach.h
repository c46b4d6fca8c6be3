#pragma once

#include <QObject>

class QWidget;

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

    // New items put under a column's made ones until they reach half a
    // screen below its view. Each is measured alone at the column's width,
    // as the column's whole height asked again would measure every card
    // again.
    class Filling {
    public:
        explicit Filling(BoardColumn &column);
        // Whether the items so far end within half a screen below the view.
        bool wantsMore() const { return m_below <= m_enough; }
        // Makes `item` the column's child and counts it in.
        void add(QWidget &item);

    private:
        QWidget &m_stack;
        int m_width;
        int m_spacing;
        int m_enough;
        int m_below;
    };

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    BoardColumn &m_column;
    std::function<void()> m_look;
    std::function<void()> m_grown;
};

} // namespace quorl
