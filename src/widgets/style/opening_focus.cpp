#include "widgets/style/opening_focus.h"

#include "widgets/layout/queued_call.h"
#include "widgets/style/focus_place.h"
#include "widgets/style/reading_tab_order.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

namespace quorl {

namespace {

// Follows a window from its first showing until the person acts in it, the
// window gives the focus itself, or it goes to the back: every control that
// shows in it meanwhile may be the new first one.
class OpeningFocus final : public QObject {
public:
    explicit OpeningFocus(QWidget &window) : QObject(&window), m_window(window) { window.installEventFilter(this); }
    ~OpeningFocus() override
    {
        if (m_following)
            qApp->removeEventFilter(this);
    }
    OpeningFocus(const OpeningFocus &) = delete;
    OpeningFocus &operator=(const OpeningFocus &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void opened();
    void place();
    void letGo();
    void watchInside(QWidget &widget, QEvent &event);

    QWidget &m_window;
    // Where the focus is by this window's opening: put there here, or by Qt
    // as it activated the window.
    QPointer<QWidget> m_ours;
    // Once the code that shows a part has run and its layout has placed it.
    QueuedCall m_placeSoon{*this, [this] { place(); }};
    bool m_following = false;
    bool m_placing = false;
    bool m_active = false;
    bool m_done = false;
};

bool OpeningFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (m_done)
        return false;
    if (watched == &m_window) {
        if (event->type() == QEvent::Show && !m_following)
            opened();
        else if (event->type() == QEvent::Hide && m_window.isHidden())
            letGo();
    }
    if (m_following && watched->isWidgetType())
        watchInside(*static_cast<QWidget *>(watched), *event);
    return false;
}

void OpeningFocus::watchInside(QWidget &widget, QEvent &event)
{
    const QWidget *window = m_window.window();
    switch (event.type()) {
    case QEvent::Show:
        if (!widget.isWindow() && m_window.isAncestorOf(&widget))
            m_placeSoon.request();
        break;
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
        // The person has begun in the window: what they reach stays theirs.
        if (widget.window() == window)
            letGo();
        break;
    case QEvent::FocusIn:
        if (widget.window() != window || m_placing)
            break;
        // Qt's own pick as it activates the window is one to improve on;
        // a focus anything else gives is the window's word.
        if (static_cast<QFocusEvent &>(event).reason() == Qt::ActiveWindowFocusReason)
            m_ours = &widget;
        else
            letGo();
        break;
    case QEvent::WindowActivate:
        if (&widget == window)
            m_active = true;
        break;
    case QEvent::WindowDeactivate:
        if (&widget == window && m_active)
            letGo();
        break;
    default:
        break;
    }
}

void OpeningFocus::opened()
{
    // A window that named its control before it showed keeps it.
    const QWidget *window = m_window.window();
    const QWidget *focused = window->focusWidget();
    if (focused && focused != window) {
        letGo();
        return;
    }
    m_following = true;
    qApp->installEventFilter(this);
    m_placeSoon.request();
}

void OpeningFocus::place()
{
    QWidget *window = m_window.window();
    if (m_done || !window->isVisible())
        return;
    // Given by the window meanwhile, which no event told while the window
    // was not yet active.
    const QWidget *focused = window->focusWidget();
    if (focused && focused != window && focused != m_ours) {
        letGo();
        return;
    }
    ReadingTabOrder::order(*window);
    QWidget *first = firstControl(m_window);
    if (!first)
        return;
    if (first != focused) {
        m_placing = true;
        focusControl(*first, Qt::OtherFocusReason);
        m_placing = false;
        m_ours = first;
    }
    for (QWidget *at = first->parentWidget(); at && at != window; at = at->parentWidget())
        if (auto *column = qobject_cast<QScrollArea *>(at))
            column->ensureWidgetVisible(first);
}

void OpeningFocus::letGo()
{
    m_done = true;
    if (m_following)
        qApp->removeEventFilter(this);
    m_following = false;
    m_window.removeEventFilter(this);
    deleteLater();
}

} // namespace

void focusFirstControlOnOpening(QWidget &window)
{
    new OpeningFocus(window);
}

} // namespace quorl
