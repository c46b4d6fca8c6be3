#pragma once

#include <QFrame>
#include <QPainterPath>
#include <QPointer>

namespace quorl {

// A popover beside a view: a card-coloured panel whose arrow, on its
// leading edge, points at the middle of the view's trailing edge. It
// closes at a click outside it, as a popup does.
class SidePopover final : public QFrame {
public:
    // How far the arrow reaches out of the panel, and half its base.
    static constexpr int arrowDepth = 10;
    static constexpr int arrowHalfBase = 10;

    explicit SidePopover(QWidget *owner);

    // The one widget the panel holds, inset past the arrow.
    void setContent(QWidget *content);
    // Sized to the content, the arrow's tip on the anchor's trailing edge;
    // kept inside the anchor's window where it fits there, and on its
    // screen, the arrow sliding along the panel so it still points at the
    // anchor.
    void showBeside(QWidget *anchor);
    // Places the panel for the tip at `tip` (global), the anchor's `window`
    // and the screen's `available` area around it; what showBeside does
    // before showing.
    void placeFor(QPoint tip, const QRect &window, const QRect &available);
    // The arrow's tip, in the popover's own coordinates.
    QPoint arrowTip() const { return QPoint(0, m_arrowY); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPainterPath outline() const;

    int m_arrowY = 0;
};

} // namespace quorl
