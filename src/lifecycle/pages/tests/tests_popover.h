#pragma once

#include <QFrame>
#include <QPointer>

#include <functional>

namespace quorl {

class KeyboardHold;

// A small card over its host, under the control it belongs to, holding one
// form. A click elsewhere on the host or Escape dismisses it, which the
// owner hears through `dismissed`; it is drawn inside the host's window, so
// it shows wherever the host does. The keyboard stays in it while it shows,
// and goes back where it was when the owner closes it, which also deletes
// it.
class TestsPopover final : public QFrame {
    Q_OBJECT
public:
    TestsPopover(QWidget *host, QWidget *anchor, QWidget *content, std::function<void()> dismissed);
    ~TestsPopover() override;

    QWidget *content() const { return m_content; }
    void setAnchor(QWidget *anchor);
    // Places it under its anchor, kept inside the host.
    void place();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QPointer<QWidget> m_host;
    QPointer<QWidget> m_anchor;
    QWidget *m_content;
    std::function<void()> m_dismissed;
    KeyboardHold *m_keyboard;
    bool m_placeQueued = false;
};

} // namespace quorl
