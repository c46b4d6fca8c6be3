#pragma once

#include "widgets/tables/table_layout.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

class QMenu;
class QTimer;

namespace quorl {

// One column of a table: its header title, where its cells' content sits,
// and whether it shares the width the fixed columns leave.
struct LifecycleColumn {
    QString title;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool flexible = false;
};

// The one list view of the lifecycle pages: a rounded, outlined box with a
// header row, one row per record, optionally in titled groups, with hover,
// a click, an actions menu per row and muted rows. Fixed columns are as
// wide as their widest cell, fitted into a budget; flexible ones share the
// rest. Rows are made only as they come into view, so a long list stays
// quick; a row not yet made takes the height of the rows made so far. With
// the rows' looks, the widest cell is found over every row within a few
// turns of the rows being set, so no column widens while the person
// scrolls; without them, over the rows made so far.
class LifecycleTable : public QWidget {
    Q_OBJECT
public:
    // The rows, by their position in the page's list.
    struct Rows {
        int count = 0;
        // Equal identities are one row for the hover.
        std::function<QString(int row)> id;
        std::function<std::vector<QWidget *>(int row)> cells;
        std::function<bool(int row)> muted;
        std::function<void(int row)> select;
        // What assistive technology reads each row by. With `select`, each
        // row is a list item of this name, which Tab reaches and Return or
        // Space selects as a click does.
        std::function<QString(int row)> name;
        // When set, every row has an actions button and a context menu.
        std::function<void(int row, QMenu &menu)> menu;
        std::function<QString(int row)> group;
        // What the cell of a fixed column shows, as a text: cells of one
        // column that look the same are as wide. A row's cells are made to
        // be measured only when one of them looks as none before it did.
        std::function<QString(int row, int column)> look;
        // What a row shows: a made row whose key comes again, in these rows
        // or in later ones after a list that left it out, is shown again
        // instead of being made anew.
        std::function<QString(int row)> key;
        // With looks, the row of the rows set before these that shows the
        // same looks, if any: its cells' widths are taken as they were
        // measured, so a new list asks only its changed rows for their
        // looks.
        std::function<std::optional<int>(int row)> was;
    };

    static constexpr double padding = 12;
    static constexpr double headerPadding = 7.68;
    static constexpr double rowPadding = 8.64;
    static constexpr double actionsWidth = 38.4;
    static constexpr double radius = 12;
    static constexpr int eagerRows = 40;
    // The rows left out of the list that are kept for a later one, at most.
    static constexpr std::size_t spareRows = 2 * eagerRows;
    // The rows whose looks are asked for on one turn, at most, and the
    // rows taken as they were before on one turn, at most.
    static constexpr int measuredAtOnce = 2'000;
    static constexpr int keptAtOnce = 10 * measuredAtOnce;

    LifecycleTable(std::vector<LifecycleColumn> columns, bool interactive, QWidget *parent = nullptr);
    ~LifecycleTable() override;

    // Replaces the rows; the hover and the measured widths stay.
    void setRows(Rows rows);
    const std::vector<LifecycleColumn> &columns() const { return m_columns; }
    const std::vector<TableSection> &sections() const { return m_sections; }

    const ColumnWidths &widths() const { return m_widths; }
    double tableWidth() const { return m_tableWidth; }
    const std::optional<QString> &hovered() const { return m_hovered; }
    ColumnWidths allocated() const;
    // The row's widget, made now when it was not yet; none for a row
    // outside the list.
    QWidget *row(int index);
    int madeRows() const;
    // The left edge and width of each column, the actions column left out.
    std::vector<std::pair<double, double>> columnSpans() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class RowView;
    friend class RowView;
    struct Line {
        enum class Kind { header, group, row } kind;
        int index;
        double top = 0;
        double height = 0;
    };

    // The heights of the made rows, taken over by the rows of `rows` of the
    // same identity.
    void keepHeightsFor(const Rows &rows);
    void rebuildLines();
    void place();
    void followLinesInTabOrder();
    // The last tab stop of the nearest made row above the row's line.
    QWidget *tabStopAbove(int index) const;
    // The nearest control before the table in the window's tab chain.
    QWidget *tabStopBeforeTable() const;
    bool hasOrderedTabStops() const;
    void repaintMoved(const std::vector<std::pair<double, double>> &before);
    void makeVisibleRows();
    // The screen below the view and the one above, a turn after what shows.
    void makeRowsBelow();
    void makeRowsIn(const QRect &area);
    // The part of the table its scroll area shows.
    QRect shownArea() const;
    bool unmadeIn(const Line &line, const QRect &area) const;
    bool hasUnmadeRowsIn(const QRect &area) const;
    // The positions of the first line that may meet the area and of the
    // line past the last.
    std::pair<std::size_t, std::size_t> linesNear(const QRect &area) const;
    RowView *make(int index);
    RowView *takeSpare(int index);
    // Puts the row that holds the keyboard focus at its place in the new
    // rows, showing what they say of it; false when they leave it out.
    bool keepFocused(RowView &view);
    // Gives the keyboard focus to the row at the line, or near it.
    void focusLine(int line);
    // Gives the keyboard focus to the next row below the row (`step` 1) or
    // above it (-1), groups' titles passed over; false at either end.
    bool focusRowBeside(int index, int step);
    void keepSpare(RowView *view);
    // Deletes the kept rows of that identity.
    void dropSpares(const QString &id);
    void measure(RowView &view);
    // Rows with looks are measured a slice a turn, the first with the
    // rows set, so a long list holds the window for no longer than a
    // short one.
    void startMeasuring();
    void measureMore();
    void measureSlice();
    // Finds the row's looks among those measured, measuring those it is
    // the first to show, into `places`.
    void lookAt(int row, int *places, QWidget &measuring, std::vector<std::pair<std::size_t, QString>> &unseen);
    ColumnWidths headerWidths() const;
    double naturalRowHeight() const;
    void learnWidth(double width);
    void entered(const QString &id);
    void left(const QString &id);
    void watchScrolling();

    std::vector<LifecycleColumn> m_columns;
    bool m_interactive;
    Rows m_rows;
    std::vector<TableSection> m_sections;
    std::vector<Line> m_lines;
    // The column spans the lines were last placed at.
    std::vector<std::pair<double, double>> m_placedSpans;
    std::vector<RowView *> m_made;
    // The height each row stood at in the list set before, by its identity,
    // where it was made there or stood so already; zero for the others. A
    // page sets its list again every few seconds, and the rows it makes
    // only as they come into view would otherwise stand at the mean height
    // until then: tall rows above the view would shrink and move what the
    // person scrolled to. Kept for the column widths they were measured at.
    std::vector<double> m_heightsBefore;
    // The position in the lines of each row.
    std::vector<int> m_lineOfRow;
    // The rows made since their places in the tab chain were last set.
    std::vector<int> m_untabbed;
    // Hidden rows of earlier lists by their keys, the longest kept first.
    std::vector<RowView *> m_spare;
    ColumnWidths m_widths;
    double m_tableWidth = 0;
    std::optional<QString> m_hovered;
    // Each look measured, by column, kept for later rows: its place in the
    // column's widths, where none stands for a row without a cell there.
    std::vector<std::unordered_map<QString, int>> m_lookPlaces;
    std::vector<std::vector<std::optional<double>>> m_lookWidths;
    // The place of each row's look in every column, a row after another,
    // and of the rows set before: `unmeasured` for a row not measured yet,
    // `noLook` in a flexible column.
    static constexpr int unmeasured = -2;
    static constexpr int noLook = -1;
    std::vector<int> m_rowLooks;
    std::vector<int> m_earlierLooks;
    double m_headerHeight = 0;
    double m_groupHeight = 0;
    // What scrolls the table: its scroll bar and its viewport, watched
    // apart from the scroll area so its destruction is never looked into.
    QPointer<QWidget> m_viewport;
    QPointer<QObject> m_scrollBar;
    // The screen below the view is to be made on the loop's next turn.
    QTimer *m_below = nullptr;
    // The rows with looks measured so far, the widths they and the header
    // give, and the turn that measures the next slice.
    int m_measuredRows = 0;
    ColumnWidths m_measuring;
    QTimer *m_measureMore = nullptr;
};

} // namespace quorl
