#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>

class QWidget;

namespace quorl {

class FocusRingFrame;

// Shows where the keyboard focus is, in every window: a ring along the
// inner edge of the focused control, in its window's focus colour (the
// project's where a project window set one, else the palette's highlight)
// made to hold 3:1 against what the control is drawn on, light and dark.
// A control the mouse focused shows none: the person looks where they
// clicked. One ring for the whole application, made once at the start.
class FocusRing final : public QObject {
    Q_OBJECT

public:
    static constexpr double minimumContrast = 3.0;
    static constexpr int width = 2;
    // The room a control whose face is its text alone (a link) keeps around
    // it, so that the ring, drawn along its inner edge, never crosses it.
    static constexpr int clearance = width + 1;
    // How far in from the control's edge the middle of its ring runs.
    static constexpr double inset = width / 2.0;

    explicit FocusRing(QObject *parent = nullptr);
    ~FocusRing() override;

    // The control the ring is drawn on; none while it shows none.
    QWidget *ringed() const { return m_ringed; }

    // The ring's colour on the widget.
    static QColor colourOn(const QWidget &widget);
    // Gives the window's controls a focus colour of their own, the project's.
    static void setWindowColour(QWidget &window, const QColor &colour);
    // Names the ground a part paints behind its controls (the project's
    // colour under the header, the status bar and a window's head), which
    // its palette may not hold; the ring then holds its contrast on it, and
    // where the focus colour falls short there (the bar is in that colour)
    // the ring is the bar's ink, black or white.
    static void setGround(QWidget &part, const QColor &ground);
    // Whether the mouse put the focus the control has (or last had) there,
    // so that it shows no ring: a part drawn anew gives the control in its
    // place the focus as the mouse would, and no ring comes back.
    static bool placedByMouse(const QWidget &control);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ring(QWidget *widget);
    void follow();

    QPointer<QWidget> m_ringed;
    // The control the mouse last gave the focus to.
    QPointer<QWidget> m_clicked;
    QPointer<FocusRingFrame> m_frame;
};

} // namespace quorl
