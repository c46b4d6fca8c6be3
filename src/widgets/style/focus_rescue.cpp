#include "widgets/style/focus_rescue.h"

#include "widgets/style/focus_place.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <utility>

namespace quorl {

namespace {

FocusRescue *theRescue = nullptr;

} // namespace

FocusRescue::FocusRescue(QObject *parent) : QObject(parent)
{
    theRescue = this;
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) { focusChanged(old, now); });
}

FocusRescue::~FocusRescue()
{
    qApp->removeEventFilter(this);
    disconnect(m_destroyed);
    if (theRescue == this)
        theRescue = nullptr;
}

FocusRescue *FocusRescue::instance()
{
    return theRescue;
}

void FocusRescue::focusChanged(QWidget *old, QWidget *now)
{
    if (old && now && !old->isEnabled() && (old == m_focused || old == m_handedTo) && !m_rescuing
        && now->window() == m_window) {
        // Qt hands the focus of a control disabled (by its own press, while
        // the work it started runs) on along the window, and on again as
        // each control after it is disabled in turn: to the window's first,
        // as often as not. It goes to where the disabled one stood once the
        // part has been disabled.
        m_handedTo = now;
        handBackSoon();
        return;
    }
    if (!now) {
        // Focus on nothing is the window's going to the back, a view
        // letting go of it (a part disabled while it works, which gives it
        // back itself), or the focused control being deleted. A control in
        // its destructor has already ceased to be of its own class.
        if (old && old == m_focused)
            m_dying = old->metaObject() != m_focusedClass;
        return;
    }
    m_dying = false;
    if (now == m_focused)
        return;
    disconnect(m_destroyed);
    m_focused = now;
    m_focusedClass = now->metaObject();
    m_window = now->window();
    // A control deleted outright is gone before anything can be asked of
    // its part, so its place is taken as it takes the focus.
    takePlaces();
    m_destroyed = connect(now, &QObject::destroyed, this, [this] {
        if (m_dying && m_window && !m_window->focusWidget())
            rescueSoon();
    });
}

void FocusRescue::takePlaces()
{
    if (!m_focused || !m_window)
        return;
    m_reason = keptFocusReason(*m_focused);
    m_place = StandingPlace(*m_focused);
}

void FocusRescue::letGo()
{
    if (!m_focused || !m_window || !m_window->isVisible())
        return;
    const QPointer<QWidget> window = m_window;
    // Without the focus, Qt hands none on to the next control in the
    // window; the rescue places it once the part has been drawn anew.
    m_focused->clearFocus();
    if (window)
        rescueSoon();
}

void FocusRescue::rescueSoon()
{
    if (m_due)
        return;
    m_due = true;
    // Once the part that lost the control has been drawn anew, and only
    // where nobody has given the focus meanwhile.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_due = false;
            if (m_window && !m_window->focusWidget())
                rescue();
        },
        Qt::QueuedConnection);
}

void FocusRescue::handBackSoon()
{
    if (m_handingBack)
        return;
    m_handingBack = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_handingBack = false;
            const QPointer<QWidget> handedTo = std::exchange(m_handedTo, nullptr);
            // Only where nobody has moved the focus since.
            if (handedTo && QApplication::focusWidget() == handedTo)
                rescue();
        },
        Qt::QueuedConnection);
}

void FocusRescue::aboutToRemove(const QWidget &leaving)
{
    if (m_focused && (m_focused == &leaving || leaving.isAncestorOf(m_focused)) && m_focused->hasFocus()) {
        takePlaces();
        letGo();
    }
}

bool FocusRescue::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_focused || m_rescuing)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
        // What the person presses may draw the focused control's part anew;
        // by the time it hides, the rows before it may have gone first.
        if (watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == m_window)
            takePlaces();
        break;
    case QEvent::Hide:
        // The focused control's own hiding, or one of its parts' (which
        // hides it too), inside a window that stays.
        if (watched == m_focused && m_focused->hasFocus())
            letGo();
        break;
    case QEvent::DeferredDelete:
        if (watched->isWidgetType() && m_focused->hasFocus()
            && (watched == m_focused || static_cast<QWidget *>(watched)->isAncestorOf(m_focused)))
            letGo();
        break;
    default:
        break;
    }
    return false;
}

void FocusRescue::rescue()
{
    if (!m_window || !m_window->isVisible() || m_rescuing)
        return;
    m_rescuing = true;
    const StandingPlace place = m_place;
    place.focus(m_reason);
    m_rescuing = false;
}

} // namespace quorl
