#include "widgets/peeks/lifecycle_peek_dimming.h"

#include "widgets/peeks/lifecycle_peek_dim.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace quorl {

LifecyclePeekDimming::LifecyclePeekDimming(LifecyclePeekDim *dim, QWidget *parent)
    : QWidget(parent), m_dim(dim), m_fade(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_fade->setDuration(fadeMilliseconds);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_opacity = value.toDouble();
        update();
    });
    if (dim)
        connect(dim, &LifecyclePeekDim::openChanged, this, &LifecyclePeekDimming::follow);
    follow();
}

void LifecyclePeekDimming::follow()
{
    const bool dimming = m_dim && !m_dim->open().empty();
    // Clicks reach the dimmed chrome only through this veil, and only
    // while it shows.
    setAttribute(Qt::WA_TransparentForMouseEvents, !dimming);
    const double target = dimming ? dimOpacity : 0.0;
    if (m_fade->state() == QAbstractAnimation::Running && m_fade->endValue().toDouble() == target)
        return;
    if (m_fade->state() != QAbstractAnimation::Running && m_opacity == target)
        return;
    m_fade->stop();
    m_fade->setStartValue(m_opacity);
    m_fade->setEndValue(target);
    m_fade->start();
}

void LifecyclePeekDimming::paintEvent(QPaintEvent *)
{
    if (m_opacity <= 0)
        return;
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    painter.fillRect(rect(), Qt::black);
}

void LifecyclePeekDimming::mousePressEvent(QMouseEvent *event)
{
    if (m_dim && !m_dim->open().empty() && event->button() == Qt::LeftButton) {
        m_dim->closeTop();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

} // namespace quorl
