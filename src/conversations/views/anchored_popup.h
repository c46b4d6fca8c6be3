#pragma once

#include <QFrame>
#include <QPointer>

class QVBoxLayout;

namespace quorl {

// A popover of the composer: a card-coloured column of a fixed width that
// opens above the button toggling it and closes at a click outside it.
class AnchoredPopup final : public QFrame {
public:
    AnchoredPopup(QWidget *anchor, int width);

    // The column the content goes into: 18 px inset, 12 px between items.
    QVBoxLayout *column() const { return m_column; }
    // Sized to its content, just above the anchor, its right edge on the
    // anchor's where the anchor's window, or else its screen, holds it so.
    void showAboveAnchor();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QWidget> m_anchor;
    QVBoxLayout *m_column;
};

} // namespace quorl
