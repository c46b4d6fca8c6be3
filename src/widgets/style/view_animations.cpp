#include "widgets/style/view_animations.h"

#include "widgets/style/lifecycle_style.h"

#include <QEasingCurve>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace quorl {

namespace {

// The ease-in-out curve of the desktop views: a cubic from (0.42, 0) to
// (0.58, 1).
QEasingCurve easeInOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

} // namespace

ViewAnimation::ViewAnimation(QWidget *view, QWidget *canvas, bool active, int cycleMilliseconds)
    : QObject(view), m_canvas(canvas), m_active(active)
{
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setDuration(cycleMilliseconds);
    m_animation.setLoopCount(-1);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this] {
        if (m_active)
            m_canvas->update();
    });
    view->installEventFilter(this);
}

void ViewAnimation::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    m_canvas->update();
}

double ViewAnimation::progress() const
{
    return m_animation.currentValue().toDouble();
}

double ViewAnimation::eased(double progress) const
{
    static const QEasingCurve curve = easeInOut();
    return curve.valueForProgress(progress);
}

bool ViewAnimation::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && m_active && !m_started) {
        m_started = true;
        m_animation.start();
    }
    return QObject::eventFilter(watched, event);
}

Blink::Blink(QWidget *view, bool active) : ViewAnimation(view, view, active, 1600) {}

double Blink::opacity() const
{
    if (!active() || !started())
        return 1;
    // One cycle fades out and back in: the first half forward, the second
    // half the same curve reversed.
    const double phase = progress() * 2;
    const double along = phase <= 1 ? phase : 2 - phase;
    return 1 - 0.6 * eased(along);
}

Pulse::Pulse(QWidget *view, QWidget *canvas, bool active) : ViewAnimation(view, canvas, active, 1600) {}

double Pulse::ringOpacity() const
{
    return started() ? 0.45 * (1 - eased(progress())) : 0.45;
}

double Pulse::ringWidth() const
{
    return started() ? 8 * eased(progress()) : 0;
}

void Pulse::paint(QPainter &painter, const QPainterPath &shape) const
{
    const double width = ringWidth();
    // A pen of width 0 would draw a hairline, which the ring never is.
    if (!active() || width <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor colour = LifecycleStyle::blueStrong.in(ColourScheme::light);
    colour.setAlphaF(float(ringOpacity()));
    painter.setPen(QPen(colour, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    painter.restore();
}

} // namespace quorl
