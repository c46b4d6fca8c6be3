#pragma once

#include <QObject>
#include <QVariantAnimation>

class QPainter;
class QPainterPath;
class QWidget;

namespace quorl {

// A repeating animation that a view carries. It starts once, when the view
// is first shown while active, and then runs as long as the view lives;
// whether it is active afterwards only decides whether it shows. Each frame
// repaints `canvas` (the view itself, or the parent that paints for it).
class ViewAnimation : public QObject {
    Q_OBJECT
public:
    bool active() const { return m_active; }
    void setActive(bool active);
    // True once the animation has been started; never false again.
    bool started() const { return m_started; }
    // Tests set its time themselves.
    QVariantAnimation &animation() { return m_animation; }

protected:
    ViewAnimation(QWidget *view, QWidget *canvas, bool active, int cycleMilliseconds);
    // The eased progress of the present moment, 0 to 1.
    double eased(double progress) const;
    double progress() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_canvas;
    bool m_active;
    bool m_started = false;
    QVariantAnimation m_animation;
};

// Breathes the view between full opacity and 0.4 while active: 0.8 s each
// way, eased in and out.
class Blink final : public ViewAnimation {
    Q_OBJECT
public:
    Blink(QWidget *view, bool active);

    // The opacity the view paints itself with.
    double opacity() const;
};

// An expanding, fading ring of `blueStrong` behind a view, in the view's
// own shape: from no width at opacity 0.45 to 8 px wide and gone, in 1.6 s,
// then again from no width. An inactive pulse draws nothing at all.
class Pulse final : public ViewAnimation {
    Q_OBJECT
public:
    // `canvas` paints the ring behind `view` (a widget cannot draw beyond
    // its own rectangle, and the ring reaches 4 px past the view's edge).
    Pulse(QWidget *view, QWidget *canvas, bool active);

    double ringOpacity() const;
    double ringWidth() const;
    // Strokes the ring along `shape`, given in the painter's coordinates.
    void paint(QPainter &painter, const QPainterPath &shape) const;
};

} // namespace quorl
