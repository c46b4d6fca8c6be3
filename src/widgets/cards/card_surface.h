#pragma once

#include <QWidget>

namespace quorl::LifecycleParts {

// Turns its content into a card: padding, the card fill, an outline, and a
// soft highlight while the pointer is over it or while the caller asks.
class CardSurface final : public QWidget {
    Q_OBJECT
public:
    CardSurface(QWidget *content, bool lean, bool highlighted, QWidget *parent = nullptr);

    void setHighlighted(bool highlighted);
    bool hovered() const { return m_hover; }
    // Drawn highlighted: hovered or asked to be, one highlight either way.
    bool shownHighlighted() const { return m_hover || m_highlighted; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_highlighted;
    bool m_hover = false;
};

} // namespace quorl::LifecycleParts
