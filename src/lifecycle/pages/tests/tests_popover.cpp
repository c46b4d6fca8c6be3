#include "lifecycle/pages/tests/tests_popover.h"

#include "widgets/peeks/keyboard_hold.h"
#include "widgets/style/lifecycle_style.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace quorl {

TestsPopover::TestsPopover(QWidget *host, QWidget *anchor, QWidget *content, std::function<void()> dismissed)
    : QFrame(host), m_host(host), m_anchor(anchor), m_content(content), m_dismissed(std::move(dismissed)),
      m_keyboard(new KeyboardHold(*this))
{
    setObjectName(QStringLiteral("popover"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->addWidget(content);
    qApp->installEventFilter(this);
    place();
    show();
    raise();
    m_keyboard->take(*this);
}

TestsPopover::~TestsPopover()
{
    qApp->removeEventFilter(this);
}

void TestsPopover::setAnchor(QWidget *anchor)
{
    m_anchor = anchor;
    place();
}

void TestsPopover::place()
{
    if (!m_host)
        return;
    adjustSize();
    QPoint at(0, 0);
    if (m_anchor)
        at = m_anchor->mapTo(m_host, QPoint(0, m_anchor->height() + 4));
    at.setX(std::clamp(at.x(), 8, std::max(8, m_host->width() - width() - 8)));
    if (at.y() + height() > m_host->height() - 8 && m_anchor)
        at.setY(std::max(8, m_anchor->mapTo(m_host, QPoint(0, 0)).y() - height() - 4));
    move(at);
}

bool TestsPopover::event(QEvent *event)
{
    const bool handled = QFrame::event(event);
    // Lying over the page rather than in a layout, it takes the size its
    // content asks for only when told: a field that grows with its text
    // (Return in Proves) would draw under the buttons below it.
    if (event->type() == QEvent::LayoutRequest)
        place();
    return handled;
}

bool TestsPopover::eventFilter(QObject *watched, QEvent *event)
{
    // The anchor stands where it is drawn only once the host's layouts
    // have settled after a change of size.
    const bool moves = event->type() == QEvent::Resize || event->type() == QEvent::Move
                       || event->type() == QEvent::Show;
    if (moves && watched->isWidgetType() && watched != this && !m_placeQueued) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget == m_host || (m_anchor && (widget == m_anchor || widget->isAncestorOf(m_anchor)))) {
            m_placeQueued = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_placeQueued = false;
                    place();
                },
                Qt::QueuedConnection);
        }
    }
    if (event->type() == QEvent::MouseButtonPress && m_host) {
        auto *widget = qobject_cast<QWidget *>(watched);
        const bool inHost = widget && (widget == m_host || m_host->isAncestorOf(widget));
        const bool inside = widget && (widget == this || isAncestorOf(widget));
        const bool onAnchor = widget && m_anchor && (widget == m_anchor || m_anchor->isAncestorOf(widget));
        if (inHost && !inside && !onAnchor && m_dismissed) {
            // Told once; the owner removes the popover.
            auto dismissed = std::move(m_dismissed);
            m_dismissed = nullptr;
            dismissed();
        }
    }
    return QFrame::eventFilter(watched, event);
}

void TestsPopover::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_dismissed) {
        auto dismissed = std::move(m_dismissed);
        m_dismissed = nullptr;
        dismissed();
        return;
    }
    QFrame::keyPressEvent(event);
}

bool TestsPopover::focusNextPrevChild(bool next)
{
    return m_keyboard->moveFocus(next) || QFrame::focusNextPrevChild(next);
}

void TestsPopover::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(LifecycleStyle::border.in(palette()));
    painter.setBrush(LifecycleStyle::card.in(palette()));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

} // namespace quorl
