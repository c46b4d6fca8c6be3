#include "widgets/style/focus_ring.h"

#include "platform/theme/contrast.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace quorl {
namespace {

const char *const windowColourProperty = "quorlFocusColour";
const char *const groundProperty = "quorlFocusGround";
const char *const byMouseProperty = "quorlFocusByMouse";

// The colour the control is seen on: the nearest part around it that names
// the ground it paints, else the ground of the widget it stands in.
struct Ground {
    QColor colour;
    // Named by a part that paints it, such as a bar in the project's colour.
    bool named = false;
};

Ground groundAround(const QWidget &widget)
{
    for (const QWidget *part = widget.parentWidget(); part; part = part->parentWidget()) {
        const QVariant ground = part->property(groundProperty);
        if (ground.isValid())
            return {ground.value<QColor>(), true};
        if (part->isWindow())
            break;
    }
    const QWidget *ground = widget.parentWidget() ? widget.parentWidget() : &widget;
    return {ground->palette().color(ground->backgroundRole())};
}

} // namespace

// The ring itself: a child laid over the whole focused control, above its
// own children, which the mouse passes through.
class FocusRingFrame final : public QWidget {
public:
    explicit FocusRingFrame(QWidget *control) : QWidget(control)
    {
        setObjectName(QStringLiteral("focusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::NoBrush);
        const double inset = FocusRing::inset;
        const double radius = std::min(6.0, std::min(width(), height()) / 2.0 - inset);
        // Inside the ring a line of the ground the control stands on parts
        // it from the control's own face: a selected card's outline and fill
        // in the project's colour read apart from the focus on it.
        const double inner = inset + FocusRing::width / 2.0 + 0.5;
        const double innerRadius = std::max(0.0, radius - FocusRing::width / 2.0);
        if (width() > 4 * FocusRing::clearance && height() > 4 * FocusRing::clearance) {
            painter.setPen(QPen(groundAround(*parentWidget()).colour, 1));
            painter.drawRoundedRect(QRectF(rect()).adjusted(inner, inner, -inner, -inner), innerRadius, innerRadius);
        }
        painter.setPen(QPen(FocusRing::colourOn(*parentWidget()), FocusRing::width));
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius, radius);
    }
};

FocusRing::FocusRing(QObject *parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

FocusRing::~FocusRing()
{
    qApp->removeEventFilter(this);
    delete m_frame.data();
}

QColor FocusRing::colourOn(const QWidget &widget)
{
    const QVariant own = widget.window()->property(windowColourProperty);
    const QColor colour = own.isValid() ? own.value<QColor>() : widget.palette().color(QPalette::Highlight);
    // What the control is drawn on: for a control that draws its own face
    // the colour around it decides what the eye sees.
    const Ground ground = groundAround(widget);
    // On a bar painted in the project's colour, a shade of that same colour
    // darkened or lightened to the least contrast reads as faint: the ring
    // takes the bar's ink, black or white, as its words do.
    if (ground.named && contrastRatio(laidOver(colour, ground.colour), ground.colour) < minimumContrast) {
        const QColor black(Qt::black);
        const QColor white(Qt::white);
        return contrastRatio(white, ground.colour) >= contrastRatio(black, ground.colour) ? white : black;
    }
    return withContrast(colour, ground.colour, minimumContrast);
}

void FocusRing::setGround(QWidget &part, const QColor &ground)
{
    part.setProperty(groundProperty, ground.isValid() ? QVariant(ground) : QVariant());
    if (QWidget *focused = QApplication::focusWidget(); focused && part.isAncestorOf(focused))
        focused->update();
}

bool FocusRing::placedByMouse(const QWidget &control)
{
    return control.property(byMouseProperty).toBool();
}

void FocusRing::setWindowColour(QWidget &window, const QColor &colour)
{
    window.setProperty(windowColourProperty, colour.isValid() ? QVariant(colour) : QVariant());
    if (QWidget *focused = window.focusWidget())
        focused->update();
}

bool FocusRing::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn: {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || widget == m_frame)
            break;
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::MouseFocusReason) {
            m_clicked = widget;
            ring(nullptr);
        } else if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
            // A window coming forward or a menu closing gives the focus back
            // to where it was, with a ring unless the mouse had put it there.
            ring(widget == m_clicked ? nullptr : widget);
        } else {
            m_clicked = nullptr;
            ring(widget);
        }
        // Kept on the control for as long as it has the focus, which is
        // when it is asked: the ring's state changes only as a control
        // takes the focus.
        if (m_ringed == widget)
            widget->setProperty(byMouseProperty, QVariant());
        else
            widget->setProperty(byMouseProperty, true);
        break;
    }
    case QEvent::Resize:
    case QEvent::ChildAdded:
        if (watched == m_ringed)
            follow();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void FocusRing::ring(QWidget *widget)
{
    m_ringed = widget;
    if (!widget) {
        if (m_frame)
            m_frame->hide();
        return;
    }
    if (!m_frame)
        m_frame = new FocusRingFrame(widget);
    else if (m_frame->parentWidget() != widget)
        m_frame->setParent(widget);
    follow();
}

void FocusRing::follow()
{
    if (!m_ringed || !m_frame)
        return;
    m_frame->setGeometry(m_ringed->rect());
    m_frame->raise();
    m_frame->show();
}

} // namespace quorl
