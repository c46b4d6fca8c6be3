#pragma once

#include "record/vocabulary/vocabulary_work.h"

#include <QWidget>

namespace quorl {

// Three bars of rising height, as many filled as the priority's level (blue
// for low, amber for normal, red for high); nothing at all for unsorted.
class PriorityBars final : public QWidget {
    Q_OBJECT
public:
    explicit PriorityBars(ItemPriority priority, QWidget *parent = nullptr);

    // 1 for low, 2 for normal, 3 for high, 0 for unsorted.
    static int level(ItemPriority priority);
    // The colour of bar 0, 1 or 2 in the palette.
    QColor barColour(int bar) const;
    // The bars' own size, also when it is made wider to line bars up: a
    // table measures and centres a cell by its hint.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ItemPriority m_priority;
};

} // namespace quorl
