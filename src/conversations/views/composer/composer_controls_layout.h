#pragma once

#include <QLayout>
#include <QList>
#include <QPoint>
#include <QSize>

#include <limits>
#include <vector>

namespace quorl {

// Where a wrapping row of controls puts its children: left to right at their
// own sizes, a new row when the next one does not fit. A child wider than
// the whole width stands alone at the left of its row.
struct ControlPositions {
    std::vector<QPoint> origins;
    int width = 0;
    int height = 0;

    static ControlPositions of(int availableWidth, const std::vector<QSize> &sizes, int spacing);
};

// The composer's row of controls: wraps like text and keeps the last child
// (the send group) at the trailing edge, never left of where it would sit.
class ComposerControlsLayout final : public QLayout {
public:
    static constexpr int unbounded = std::numeric_limits<int>::max() / 2;

    explicit ComposerControlsLayout(int spacing, QWidget *parent = nullptr);
    ~ComposerControlsLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &bounds) override;

    // The frame of each child within `bounds`, in child order.
    std::vector<QRect> frames(const QRect &bounds) const;

private:
    std::vector<QSize> sizes() const;

    QList<QLayoutItem *> m_items;
    int m_spacing;
};

} // namespace quorl
