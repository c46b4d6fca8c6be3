#include "widgets/peeks/peek.h"

#include "platform/theme/system_motion.h"
#include "widgets/peeks/keyboard_hold.h"
#include "widgets/peeks/lifecycle_peek_dim.h"

#include <QEasingCurve>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quorl::LifecycleParts {

namespace {

constexpr double widthShare = 0.94;
constexpr double heightShare = 0.86;
constexpr double widest = 1190.4;
constexpr double tallest = 1036.8;
constexpr double bottomSpace = 24;
constexpr double wideSideMargins = 48;
constexpr double wideHeightMargins = 38.4;
constexpr double radius = 12;
constexpr double shadowRadius = 30;
constexpr double shadowDrop = 24;
constexpr double shadowOpacity = 0.5;

QEasingCurve peekCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.16, 1), QPointF(0.3, 1), QPointF(1, 1));
    return curve;
}

void setOpacity(QWidget *card, double opacity)
{
    if (!card)
        return;
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(card->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(card);
        card->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
    // A settled card draws without the effect, so its children paint as
    // they would anywhere else.
    effect->setEnabled(opacity < 1);
}

} // namespace

Peek::Peek(QWidget *content, Popout popout, SystemMotion *motion)
    : QWidget(content), m_content(content), m_make(std::move(popout)), m_motion(motion),
      m_animation(new QVariantAnimation(this)), m_keyboard(new KeyboardHold(*this))
{
    setObjectName(QStringLiteral("peek"));
    m_animation->setDuration(motionMilliseconds);
    m_animation->setEasingCurve(peekCurve());
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_shown = value.toDouble();
        place();
    });
    connect(m_animation, &QVariantAnimation::finished, this, &Peek::settle);
    content->installEventFilter(this);
    setGeometry(content->rect());
    hide();
    // The veil shows exactly while a pop-out is open or leaving: while it
    // is on screen the window's chrome dims with it.
    new quorl::DimsWindow(this, [self = QPointer<Peek>(this)] {
        if (self)
            self->setId(std::nullopt);
    });
}

Peek::~Peek()
{
    endRegistration();
}

QSizeF Peek::popoutSize(QSizeF area)
{
    return {std::min(area.width() * widthShare, widest), std::min(area.height() * heightShare, tallest)};
}

QRectF Peek::settledRect(QSizeF area, bool wide)
{
    if (wide) {
        // An area narrower or lower than the margins leaves no card.
        const QSizeF size(std::max(0.0, area.width() - wideSideMargins), std::max(0.0, area.height() - wideHeightMargins));
        return {(area.width() - size.width()) / 2, (area.height() - size.height()) / 2, size.width(), size.height()};
    }
    const QSizeF size = popoutSize(area);
    return {(area.width() - size.width()) / 2, area.height() - bottomSpace - size.height(), size.width(),
            size.height()};
}

void Peek::setId(std::optional<QUuid> id)
{
    if (id == m_id)
        return;
    const bool wasOpen = m_id.has_value();
    m_id = id;
    if (m_leaving)
        delete m_leaving.data();
    m_leaving = m_card;
    m_card = nullptr;
    if (m_id) {
        m_card = m_make(*m_id);
        if (!m_card)
            m_card = new QWidget;
        m_card->setParent(this);
        m_card->show();
    }
    if (m_id && !wasOpen) {
        if (m_dims)
            m_undim = m_dims([self = QPointer<Peek>(this)] {
                if (self)
                    self->setId(std::nullopt);
            });
        setGeometry(m_content ? m_content->rect() : rect());
        show();
        raise();
    } else if (!m_id) {
        endRegistration();
    }
    // The pop-out coming in takes the keyboard from the one going, which
    // keeps drawing as it leaves but takes no key.
    if (m_card)
        m_keyboard->take(*m_card);
    else
        m_keyboard->giveBack();
    animate(m_id.has_value());
    Q_EMIT idChanged(m_id);
}

void Peek::endRegistration()
{
    if (auto undim = std::exchange(m_undim, nullptr))
        undim();
}

void Peek::settle()
{
    if (m_leaving)
        delete m_leaving.data();
    if (!m_id)
        hide();
}

bool Peek::reducedMotion() const
{
    return m_motion && m_motion->reducedMotion();
}

void Peek::animate(bool opening)
{
    m_animation->stop();
    if (reducedMotion()) {
        m_shown = opening ? 1 : 0;
        place();
        settle();
        return;
    }
    m_animation->setStartValue(opening ? 0.0 : 1.0);
    m_animation->setEndValue(opening ? 1.0 : 0.0);
    m_shown = opening ? 0 : 1;
    place();
    m_animation->start();
}

QRect Peek::cardRect(double progress) const
{
    const QRectF settled = settledRect(QSizeF(size()), m_wide);
    // It rises from the bottom edge: unshown, its top stands at the edge.
    const double top = settled.top() + (1 - progress) * (height() - settled.top());
    return QRectF(settled.left(), top, settled.width(), settled.height()).toRect();
}

void Peek::setWide(bool wide)
{
    if (wide == m_wide)
        return;
    m_wide = wide;
    place();
}

void Peek::place()
{
    // Switching keeps the veil: the new pop-out comes in as the old goes.
    const double incoming = m_shown;
    const double outgoing = m_id ? 1 - m_shown : m_shown;
    for (auto [card, progress] : {std::pair{m_card.data(), incoming}, std::pair{m_leaving.data(), outgoing}}) {
        if (!card)
            continue;
        const QRect box = cardRect(progress);
        card->setGeometry(box);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(QPointF(0, 0), box.size()), radius, radius);
        card->setMask(QRegion(shape.toFillPolygon().toPolygon()));
        setOpacity(card, progress);
    }
    update();
}

bool Peek::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content && event->type() == QEvent::Resize) {
        setGeometry(m_content->rect());
        place();
    }
    return QWidget::eventFilter(watched, event);
}

void Peek::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double veil = m_id && m_leaving ? 1.0 : m_shown;
    painter.fillRect(rect(), QColor(0, 0, 0, int(std::round(255 * veilOpacity * veil))));
    if (!m_card)
        return;
    // The shadow: nested shapes, each a little darker towards the card,
    // give a soft edge without a blur pass.
    const QRectF card = QRectF(m_card->geometry()).translated(0, shadowDrop);
    const int steps = 10;
    for (int step = steps; step >= 1; --step) {
        const double spread = shadowRadius * step / steps;
        const double alpha = shadowOpacity * m_shown / steps;
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, int(std::round(255 * alpha))));
        painter.drawRoundedRect(card.adjusted(-spread / 2, -spread / 2, spread / 2, spread / 2), radius + spread / 2,
                                radius + spread / 2);
    }
}

bool Peek::focusNextPrevChild(bool next)
{
    return m_keyboard->moveFocus(next) || QWidget::focusNextPrevChild(next);
}

void Peek::mousePressEvent(QMouseEvent *event)
{
    // A click inside the pop-out that its views let through keeps it open.
    if (m_card && m_card->geometry().contains(event->position().toPoint())) {
        event->accept();
        return;
    }
    event->accept();
    setId(std::nullopt);
}

} // namespace quorl::LifecycleParts
