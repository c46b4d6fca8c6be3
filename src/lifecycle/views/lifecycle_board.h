#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace quorl {

// One column of a board: a fixed header with the upper-cased label and an
// optional count (an amber badge when it asks for attention), above its
// own vertically scrolling stack of items.
class BoardColumn final : public QWidget {
    Q_OBJECT
public:
    static constexpr double headerHeight = 38.4;
    static constexpr double itemSpacing = 9.6;

    BoardColumn(const QString &label, std::optional<long long> count, bool attention, bool first,
                std::vector<QWidget *> items, QWidget *parent = nullptr);

    bool first() const { return m_first; }
    QScrollArea &items() const { return *m_items; }
    QWidget &header() const { return *m_header; }

    // The column's items in their order.
    std::vector<QWidget *> shownItems() const;
    // Shows `items` in this order. Items already in the column stay where
    // they are in the widget tree (keeping their laid-out sizes and the
    // scroll position), the others come in, and the column's items that
    // `items` leaves out are deleted. An item taken from another column is
    // released there first.
    void setItems(const std::vector<QWidget *> &items);
    // Puts the focus on the first of the column's items that `isCard`
    // names, else on the column's first control Tab reaches; whether one
    // took it. A board whose focused card has gone hands the keyboard on
    // so, rather than to nothing.
    bool takeFocus(const std::function<bool(const QWidget *item)> &isCard);
    // Takes `item` out of the column without deleting it.
    void release(QWidget &item);
    void setCount(std::optional<long long> count, bool attention);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_first;
    QWidget *m_header;
    QScrollArea *m_items;
    QWidget *m_stack;
    QVBoxLayout *m_list;
    QWidget *m_count = nullptr;
    std::optional<long long> m_shownCount;
    bool m_attention = false;
};

// A row of equal columns filling the page; below the columns' minimum
// width the whole row scrolls sideways.
class LifecycleBoard final : public QWidget {
    Q_OBJECT
public:
    LifecycleBoard(double minColumnWidth, int columns, std::vector<BoardColumn *> content, QWidget *parent = nullptr);

    static double contentWidth(double width, double minColumnWidth, int columns);
    QScrollArea &scroller() const { return *m_scroller; }
    QWidget &row() const { return *m_row; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fit();

    double m_minColumnWidth;
    int m_columns;
    QScrollArea *m_scroller;
    QWidget *m_row;
};

} // namespace quorl
