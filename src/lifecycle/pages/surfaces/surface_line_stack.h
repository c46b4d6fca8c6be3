#pragma once

#include "widgets/layout/queued_call.h"
#include "widgets/layout/shown_part.h"

#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace quorl {

// Lines stacked one under another, `spacing` apart, where a vertical box
// would put them, of which only those in or near the part of the stack
// its scroll area shows (the window's, outside one) exist as widgets: a
// surface with thousands of queued shows opens, scrolls and is left in
// the time of a screen of its lines. Lines of one look are equally tall,
// so each look is measured once, on one of its lines, and the stack is as
// tall as all its lines before any other is made. The lines in view are
// made first, a share of them on each turn of the event loop that all
// stacks draw on, those up to a screen above and below a few per later
// turn, and those further away are dropped. Main thread only.
class SurfaceLineStack final : public QWidget {
    Q_OBJECT
public:
    struct Lines {
        int count = 0;
        int spacing = 0;
        // Lines of the same look are equally tall at any width.
        std::function<std::string(int line)> look;
        std::function<QWidget *(int line)> make;
        // Each line at its own width at the left, as a box's left-aligned
        // items; else across the stack.
        bool natural = false;
    };

    // How many lines in view all stacks together make on one turn.
    static constexpr int linesShownPerTurn = 8;

    explicit SurfaceLineStack(Lines lines, QWidget *parent = nullptr);

    int count() const { return m_lines.count; }
    // The widget of a line while it is made, else none.
    QWidget *made(int line) const;
    // The widgets made, in the lines' order.
    std::vector<QWidget *> madeInOrder() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The tops of the lines and, last, the stack's height; measures the
    // looks not measured yet.
    const std::vector<int> &tops() const;
    void forgetMeasures();
    QWidget *madeFor(int line);
    void arrange();

    Lines m_lines;
    // Each line's look, as an index into the first lines of the looks.
    std::vector<int> m_lookOf;
    std::vector<int> m_firstOfLook;
    // Measured when first asked, from sizeHint() as from arrange(), on a
    // hidden line of each look kept for the purpose: its first line.
    mutable std::vector<QWidget *> m_samples;
    mutable std::vector<int> m_lookHeights;
    mutable int m_leastWidth = 0;
    mutable std::vector<int> m_tops;
    // A look whose height follows the width is measured again at another.
    mutable bool m_widthMatters = false;
    mutable int m_measuredWidth = -1;
    std::map<int, QWidget *> m_made;
    bool m_arranging = false;
    int m_aheadBudget = 0;
    QueuedCall m_makeAhead{*this, [this] {
        m_aheadBudget = linesAheadPerTurn;
        arrange();
    }};
    static constexpr int linesAheadPerTurn = 6;
    // The part of the window that shows the stack.
    ShownPart m_shown{*this, [this] { arrange(); }};
};

} // namespace quorl
