#include "widgets/peeks/keyboard_hold.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace quorl {
namespace {

// Counts the holds taken, so the one taken last is known.
quint64 holdsTaken = 0;

// Whether the widget shows in its window, or is about to: a control put
// into the layout of a part that shows is shown on the loop's next turn, and
// Qt gives it a focus it was given meanwhile once it shows.
bool showsOrIsAboutTo(const QWidget &widget, const QWidget &window)
{
    for (const QWidget *at = &widget; at && at != &window; at = at->parentWidget())
        if (at->isHidden() && at->testAttribute(Qt::WA_WState_ExplicitShowHide))
            return false;
    return true;
}

// The controls of `area` that Tab stops on, in the window's Tab order: each
// shown (or about to be), enabled and taking the focus from the keyboard. A
// control made of parts (a spin box and its field) counts once, as the part
// that takes the focus for it.
std::vector<QWidget *> keyboardStopsIn(QWidget &area)
{
    std::vector<QWidget *> stops;
    QWidget *window = area.window();
    for (QWidget *widget = window->nextInFocusChain(); widget && widget != window;
         widget = widget->nextInFocusChain()) {
        if (!area.isAncestorOf(widget) || !showsOrIsAboutTo(*widget, *window) || !widget->isEnabled())
            continue;
        QWidget *stop = widget;
        while (stop->focusProxy())
            stop = stop->focusProxy();
        if (stop->isEnabled() && (stop->focusPolicy() & Qt::TabFocus) && area.isAncestorOf(stop)
            && std::find(stops.begin(), stops.end(), stop) == stops.end())
            stops.push_back(stop);
    }
    return stops;
}

} // namespace

KeyboardHold::KeyboardHold(QWidget &part) : QObject(&part), m_part(part)
{
    part.installEventFilter(this);
    // Once the focused control has gone, and what replaces it has been made.
    // A control of the page the part lies over that goes with the focus
    // (the page drawn anew as the record changes, while the part was still
    // being made and had nothing to take it) hands it on along the window,
    // where Tab would walk what lies behind: the part takes it instead.
    // What has the focus beside the part (the project manager's card) keeps
    // it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        QWidget *area = holding();
        if (!area)
            return;
        const QWidget *page = m_part.parentWidget();
        const bool handedOnBehind = old && !old->isVisible() && page && page->isAncestorOf(old)
                                    && !m_part.isAncestorOf(old) && now && !m_part.isAncestorOf(now);
        if (handedOnBehind)
            m_handedBehind = now;
        if (!now || handedOnBehind)
            QMetaObject::invokeMethod(this, &KeyboardHold::takeBackLostFocus, Qt::QueuedConnection);
    });
}

void KeyboardHold::take(QWidget &area)
{
    QWidget *focused = area.window()->focusWidget();
    // Moving from one thing shown to the next, the focus is the part's own:
    // where it was before the part took it stays the place to go back to.
    if (focused != &m_part && !m_part.isAncestorOf(focused)) {
        m_before = focused;
        // The page behind may be drawn anew while the part shows: the
        // control made in the opener's place then takes the focus back.
        m_beforePlace = focused ? StandingPlace(*focused) : StandingPlace();
    }
    m_area = &area;
    m_taken = ++holdsTaken;
    if (!area.isAncestorOf(focused) && !focusFirst(area))
        awaitControl();
}

bool KeyboardHold::focusFirst(QWidget &area)
{
    const std::vector<QWidget *> stops = keyboardStopsIn(area);
    if (stops.empty())
        return false;
    stops.front()->setFocus(Qt::OtherFocusReason);
    return true;
}

void KeyboardHold::awaitControl()
{
    // What shows may have nothing to stop on until its record has loaded
    // (a release just made, not yet in the snapshot it was drawn from): the
    // focus would stay on the page behind. Its first control that shows
    // takes it instead.
    if (!m_awaiting)
        qApp->installEventFilter(this);
    m_awaiting = true;
    m_movedByPerson = false;
}

void KeyboardHold::stopAwaiting()
{
    if (m_awaiting)
        qApp->removeEventFilter(this);
    m_awaiting = false;
}

void KeyboardHold::controlShown(QWidget &shown)
{
    QWidget *area = holding();
    if (!area) {
        stopAwaiting();
        return;
    }
    if (!area->isAncestorOf(&shown))
        return;
    // Where the person put the focus meanwhile, it stays; where the page
    // behind handed it on as it was drawn anew, the part takes it.
    QWidget *focused = area->window()->focusWidget();
    if ((m_movedByPerson && focused && !m_part.isAncestorOf(focused)) || focusFirst(*area))
        stopAwaiting();
}

void KeyboardHold::takeBackLostFocus()
{
    // Lost with its window, the focus comes back with the window by itself;
    // where the person put it since, beside the part, it stays.
    QWidget *area = holding();
    const QPointer<QWidget> handed = std::exchange(m_handedBehind, nullptr);
    if (!area || !area->isActiveWindow())
        return;
    QWidget *focused = QApplication::focusWidget();
    if (!focused || focused == handed)
        focusFirst(*area);
}

void KeyboardHold::giveBack()
{
    m_area = nullptr;
    stopAwaiting();
    const QPointer<QWidget> before = std::exchange(m_before, nullptr);
    const StandingPlace place = std::exchange(m_beforePlace, StandingPlace());
    // Where the person put the focus meanwhile, outside the part (the
    // project manager's card beside a peek), it stays.
    QWidget *focused = m_part.window()->focusWidget();
    if (focused && focused != &m_part && !m_part.isAncestorOf(focused))
        return;
    // As when a menu closes: ringed unless the mouse had put it there. An
    // opener that went with its page drawn anew is stood in for by the
    // control made in its place.
    if (before && before->isVisible() && before->isEnabled())
        before->setFocus(Qt::PopupFocusReason);
    else if (!before || !before->isVisible())
        place.focus(Qt::PopupFocusReason);
}

bool KeyboardHold::moveFocus(bool next)
{
    QWidget *area = holding();
    if (!area)
        return false;
    const std::vector<QWidget *> stops = keyboardStopsIn(*area);
    // With nothing to stop on the focus stays: the page behind is out of
    // reach all the same.
    if (stops.empty())
        return true;
    const auto at = std::find(stops.begin(), stops.end(), QApplication::focusWidget());
    QWidget *to = nullptr;
    if (at == stops.end())
        to = next ? stops.front() : stops.back();
    else if (next)
        to = std::next(at) == stops.end() ? stops.front() : *std::next(at);
    else
        to = at == stops.begin() ? stops.back() : *std::prev(at);
    to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

QWidget *KeyboardHold::heldIn(const QWidget &window)
{
    QWidget *held = nullptr;
    quint64 latest = 0;
    for (const KeyboardHold *hold : window.findChildren<KeyboardHold *>()) {
        QWidget *area = hold->holding();
        if (area && area->window() == &window && hold->m_taken > latest) {
            held = area;
            latest = hold->m_taken;
        }
    }
    return held;
}

QWidget *KeyboardHold::holding() const
{
    return m_area && m_area->isVisible() ? m_area.data() : nullptr;
}

bool KeyboardHold::eventFilter(QObject *watched, QEvent *event)
{
    // Hidden itself, not with its window or page, it lets go: the window
    // shown again finds it holding the keyboard still.
    if (watched == &m_part && event->type() == QEvent::Hide && m_part.isHidden() && m_area)
        giveBack();
    else if (m_awaiting && event->type() == QEvent::Show && watched->isWidgetType())
        controlShown(*static_cast<QWidget *>(watched));
    else if (m_awaiting && event->type() == QEvent::FocusIn && watched->isWidgetType()
             && !m_part.isAncestorOf(static_cast<QWidget *>(watched)))
        switch (static_cast<QFocusEvent *>(event)->reason()) {
        case Qt::MouseFocusReason:
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
            m_movedByPerson = true;
            break;
        default:
            break;
        }
    return QObject::eventFilter(watched, event);
}

} // namespace quorl
