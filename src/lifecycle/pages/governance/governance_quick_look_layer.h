#pragma once

#include <QWidget>

#include <functional>

namespace quorl {

class KeyboardHold;

// The layer over a library page while a document is in the quick look: a
// scrim over the whole page, which closes the quick look when clicked, and
// the quick look framed in a rounded card with a soft shadow, centred at the
// bottom. Escape closes it too, and the keyboard stays inside it.
class GovernanceQuickLookLayer final : public QWidget {
    Q_OBJECT
public:
    static constexpr double scrimOpacity = 0.22;
    static constexpr int radius = 14;
    static constexpr int bottomPadding = 16;

    // Takes `content`; `close` runs on a click on the scrim and on Escape.
    GovernanceQuickLookLayer(QWidget *content, std::function<void()> close, QWidget *page);

    QWidget *frame() const { return m_frame; }
    QWidget *content() const { return m_content; }
    // Follows the page's size.
    void place();
    // Gives the keyboard back to where it was before the layer took it, and
    // goes.
    void dismiss();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QWidget *m_frame;
    QWidget *m_content;
    std::function<void()> m_close;
    KeyboardHold *m_keyboard;
};

} // namespace quorl
