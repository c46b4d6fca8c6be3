#pragma once

#include <QLayout>

#include <vector>

namespace quorl {

// Flows its children into as many equal columns as fit the width, row by
// row, each row as tall as its tallest child and every child offered its
// cell's whole width and its row's height. The tile grid uses it without a
// gap, the documents' card grids with one.
class CellRows : public QLayout {
    Q_OBJECT
public:
    struct Row {
        int start;
        int end;
        double height;
        bool operator==(const Row &) const = default;
    };

    CellRows(double minimum, double gap, QWidget *parent = nullptr);
    ~CellRows() override;

    // The largest n with n × minimum + (n − 1) × gap ≤ width, at least 1.
    static int columnCount(double width, double minimum, double gap);
    static double cellWidth(double width, double minimum, double gap);
    // Runs of `columns` items from the first; `heights` gives each item's
    // height at the cell width.
    static std::vector<Row> split(const std::vector<double> &heights, int columns);

    double minimum() const { return m_minimum; }
    double gap() const { return m_gap; }
    // The rows of the children for a width, each child measured at the cell
    // width; nothing is kept between passes.
    std::vector<Row> rows(double width) const;
    // What the rows need at a width: their heights and the gaps between them.
    double heightAt(double width) const;

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    void setGeometry(const QRect &rect) override;

private:
    double m_minimum;
    double m_gap;
    std::vector<QLayoutItem *> m_items;
};

// The tile grid's rows: columns at least 403.2 wide, no space between
// tiles, so their lines meet.
class TileRows final : public CellRows {
    Q_OBJECT
public:
    static constexpr double minimumWidth = 403.2;
    explicit TileRows(QWidget *parent = nullptr) : CellRows(minimumWidth, 0, parent) {}
};

namespace LifecycleParts {

// The equal columns of a document's grid of cards, with a gap between
// columns and between rows.
class Columns final : public CellRows {
    Q_OBJECT
public:
    Columns(double minimum, double gap, QWidget *parent = nullptr) : CellRows(minimum, gap, parent) {}
};

} // namespace LifecycleParts

} // namespace quorl
