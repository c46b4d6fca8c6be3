#pragma once

#include "widgets/layout/queued_call.h"
#include "widgets/layout/shown_part.h"

#include <QMargins>
#include <QWidget>

#include <functional>
#include <vector>

namespace quorl {

// Cells in adaptive columns, as many of at least `minimumWidth` as the
// width takes, `spacing` apart and each row as high as its tallest cell,
// that makes the widget of a cell only while its row is in or near the part
// of the grid its scroll area shows (the window's, outside one): a grid of
// thousands opens in the time of a screen of it. The rows in view are made
// at once, those up to a screen above and below a row per later turn of the
// event loop, so a scroll step and a Tab press find their cells made. A
// row not made yet counts as high as the estimate. A made cell stays as
// long as the grid and stands in the Tab order in the cells' order,
// whichever was made first. Main thread only.
class LazyGrid final : public QWidget {
    Q_OBJECT

public:
    struct Cells {
        int count = 0;
        int minimumWidth = 0;
        int spacing = 0;
        // The room a cell draws in around what it shows (a shadow), laid
        // over the gaps, so that what the cells show stands `spacing` apart
        // and the grid's edges.
        QMargins outside;
        // The height of a cell before it is made, its outside included.
        int estimate = 0;
        std::function<QWidget *(int cell)> make;
    };

    explicit LazyGrid(Cells cells, QWidget *parent = nullptr);

    // The number of columns for a width of the grid.
    int columns(int width) const;
    // The widget of a cell once it is made, else none.
    QWidget *made(int cell) const;
    // The widgets made, in the cells' order.
    std::vector<QWidget *> madeInOrder() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // A made cell whose content changes asks its grid for a new layout.
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct Measure {
        int columns;
        int cellWidth;
        // The top of every row and, last, the end of the content.
        std::vector<int> tops;
    };

    Measure measure(int width) const;
    void arrange();
    void make(int row, const Measure &measure);
    void followInFocusChain(int cell);

    Cells m_cells;
    std::vector<QWidget *> m_made;
    bool m_arranging = false;
    // How many rows near the visible part the current arrangement may make.
    int m_aheadBudget = 0;
    QueuedCall m_makeAhead{*this, [this] {
        m_aheadBudget = 1;
        arrange();
    }};
    // The part of the window that shows the grid.
    ShownPart m_shown{*this, [this] { arrange(); }};
};

} // namespace quorl
