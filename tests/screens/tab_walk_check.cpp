#include "screens/tab_walk_check.h"

#include "screens/assistive_stop_check.h"
#include "screens/control_name.h"
#include "screens/ring_clearance_check.h"
#include "support/user_input.h"
#include "support/views/focus_ring_shown.h"
#include "support/views/tab_stops.h"
#include "widgets/peeks/keyboard_hold.h"
#include "widgets/peeks/peek.h"
#include "widgets/style/focus_place.h"
#include "workspace/views/terminal_emulator_view.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QThread>
#include <QThreadPool>
#include <QWidget>

#include <algorithm>

namespace quorl::testing {

namespace {

// Longer than any scene's chain: a walk that has not come round by then
// is going round a loop that leaves controls out.
constexpr int mostPresses = 400;
// The most parts a control moves among with Tab before Tab leaves it.
constexpr int partsOfAControl = 6;
// Edges this close count as touching: a row's controls rarely align to
// the pixel.
constexpr int slack = 3;

bool isField(const QWidget &widget)
{
    return qobject_cast<const QLineEdit *>(&widget) || qobject_cast<const QAbstractSpinBox *>(&widget)
        || qobject_cast<const QComboBox *>(&widget);
}

// A button drawn inside a field (its clear or reveal button) is the
// field's own: the mouse uses it, the keyboard has the field's keys.
bool insideField(const QWidget &control, const QWidget &scene)
{
    if (!qobject_cast<const QAbstractButton *>(&control))
        return false;
    for (const QWidget *above = control.parentWidget(); above && above != &scene; above = above->parentWidget())
        if (isField(*above))
            return true;
    return false;
}

QRect frameIn(const QWidget &control, const QWidget &scene)
{
    return {control.mapTo(&scene, QPoint(0, 0)), control.size()};
}

// Whether `next` comes before `previous` in reading order, left to right
// and top to bottom: wholly above it where their columns meet, or wholly to
// its left on the same line. A step up into a column to the right is a
// new column, as a page's side column is.
bool stepsBack(const QRect &previous, const QRect &next)
{
    const bool above = next.bottom() < previous.top() + slack;
    const bool left = next.right() < previous.left() + slack;
    const bool right = next.left() > previous.right() - slack;
    const bool sameLine = !above && next.top() < previous.bottom() - slack;
    return (above && !right) || (sameLine && left);
}

// The part of the control that its ancestors up to the scene leave in view.
QRect shownPart(const QWidget &control, const QWidget &scene)
{
    QRect shown = frameIn(control, scene);
    if (&control == &scene)
        return shown;
    for (const QWidget *above = control.parentWidget(); above && above != &scene; above = above->parentWidget())
        shown &= frameIn(*above, scene);
    return shown & scene.rect();
}

// A terminal hands Tab to its shell, as every terminal does; the person
// leaves it with the mouse or the window's menus.
bool takesTabAsAKey(const QWidget &control)
{
    return qobject_cast<const TerminalEmulatorView *>(&control);
}

QString quoted(const QWidget &control)
{
    return QStringLiteral("“%1”").arg(controlName(control));
}

void checkStop(QWidget &stop, const QWidget &scene, const FocusRing &ring, QStringList &faults)
{
    if (!stop.isVisible() || !stop.isEnabled())
        faults.append(QStringLiteral("Tab lands on %1, which is hidden or disabled").arg(quoted(stop)));
    else if (shownPart(stop, scene).isEmpty())
        faults.append(QStringLiteral("Tab lands on %1, which is out of sight").arg(quoted(stop)));
    else if (ring.ringed() != &stop || !paintsFocusRing(stop))
        faults.append(QStringLiteral("%1 shows no focus ring").arg(quoted(stop)));
    if (insideField(stop, scene))
        faults.append(QStringLiteral("Tab lands on %1 inside a field").arg(quoted(stop)));
    if (columnOfControls(stop, scene))
        faults.append(QStringLiteral("Tab stops on %1, a column, before the controls inside it").arg(quoted(stop)));
    if (const QString unread = assistiveFault(stop); !unread.isEmpty())
        faults.append(unread);
    if (const QString crossed = textUnderRing(stop); !crossed.isEmpty())
        faults.append(QStringLiteral("The focus ring of %1 runs across its text “%2”").arg(quoted(stop), crossed));
}

// Presses Tab on the focused control, again while a control with parts of
// its own (a date's day, month and year) moves among them, and Ctrl+Tab
// where an editor keeps Tab for its text, as the desktop's editors let the
// focus out; a control that keeps even that is left by the window's own
// move to the next control.
QWidget *pressTab(QWidget &from, QWidget &scene, QStringList &faults)
{
    for (int press = 0; press < partsOfAControl; ++press) {
        keyClick(&from, Qt::Key_Tab);
        if (QApplication::focusWidget() != &from)
            return QApplication::focusWidget();
    }
    keyClick(&from, Qt::Key_Tab, Qt::ControlModifier);
    if (QApplication::focusWidget() != &from)
        return QApplication::focusWidget();
    if (!takesTabAsAKey(from))
        faults.append(QStringLiteral("%1 keeps Tab and Ctrl+Tab to itself").arg(quoted(from)));
    QWidget *next = from.nextInFocusChain();
    while (next != &from && !takesTab(*next, scene))
        next = next->nextInFocusChain();
    next->setFocus(Qt::TabFocusReason);
    return QApplication::focusWidget();
}

// Where the focus is once something closed, as a sentence for a fault.
QString focusName()
{
    QWidget *focused = QApplication::focusWidget();
    return focused ? quoted(*focused) : QStringLiteral("nothing");
}

// Whether the focus is on a control a person sees in the scene.
bool focusShownIn(const QWidget &scene)
{
    const QWidget *focused = QApplication::focusWidget();
    return focused && scene.isAncestorOf(focused) && focused->isVisible() && focused->isEnabled()
           && !shownPart(*focused, scene).isEmpty();
}

void settleClosing()
{
    for (int turn = 0; turn < 6; ++turn)
        QApplication::processEvents();
}

// Until the part that holds the keyboard in `host` has the focus: a card
// may load its record first and take the focus once its first control
// shows.
void awaitFocusIn(QWidget &host)
{
    const auto focusedInHeld = [&host] {
        QWidget *held = KeyboardHold::heldIn(host);
        return held && held->isAncestorOf(QApplication::focusWidget());
    };
    for (int turn = 0; turn < 400 && !focusedInHeld(); ++turn) {
        QThreadPool::globalInstance()->waitForDone();
        settleClosing();
        QThread::msleep(5);
    }
}

// Tab pressed once round the controls of `held`, which holds the keyboard,
// stays inside it.
QStringList tabStaysIn(QWidget &held)
{
    QStringList faults;
    const auto controls = held.findChildren<QWidget *>();
    const auto stops = std::count_if(controls.begin(), controls.end(),
                                     [&held](const QWidget *control) { return takesTab(*control, held); });
    for (qsizetype press = 0; press <= stops && faults.isEmpty(); ++press) {
        QWidget *at = QApplication::focusWidget();
        if (!at || !held.isAncestorOf(at))
            break;
        const QString from = quoted(*at);
        QWidget *next = pressTab(*at, held, faults);
        if (!next || !held.isAncestorOf(next))
            faults.append(QStringLiteral("Tab goes from %1 out of %2 to %3")
                              .arg(from, quoted(held), focusName()));
    }
    return faults;
}

// The part that holds the keyboard in `area`, what it shows: the peek
// that shows a card.
QWidget *holderOf(QWidget &area)
{
    QWidget *holder = &area;
    while (holder && !holder->findChild<KeyboardHold *>(QString(), Qt::FindDirectChildrenOnly))
        holder = holder->parentWidget();
    return holder ? holder : &area;
}

enum class Closing { escape, closeButton };

// The peek's Close: the button a screen reader reads as "Close".
QAbstractButton *closeButtonIn(const QWidget &held)
{
    for (QAbstractButton *button : held.findChildren<QAbstractButton *>())
        if (button->isVisible() && button->isEnabled()
            && (button->accessibleName() == QLatin1String("Close") || button->text() == QLatin1String("Close")))
            return button;
    return nullptr;
}

// Opens the scene's peek from its opener with the keyboard, as `opening`
// says, walks it round with Tab and closes it as `closing` says: the focus
// must go into the peek, stay there, and come back to the opener.
QStringList openAndClose(QWidget &host, QWidget &scene, const PeekOpening &opening, Closing closing)
{
    QWidget *opener = opening.opener(scene);
    if (!opener)
        return {QStringLiteral("no control of the page opens its peek")};
    if (!takesTab(*opener, scene))
        return {QStringLiteral("%1, which opens its peek, is out of Tab's reach").arg(quoted(*opener))};
    opener->setFocus(Qt::TabFocusReason);
    if (QApplication::focusWidget() != opener)
        return {QStringLiteral("%1, which opens its peek, takes no focus").arg(quoted(*opener))};
    const QPointer<QWidget> from = opener;
    const QString openerName = quoted(*opener);
    if (opening.open)
        opening.open(scene, *opener);
    else
        keyClick(opener, Qt::Key_Return);
    awaitFocusIn(host);
    const QPointer<QWidget> held = KeyboardHold::heldIn(host);
    if (!held || !scene.isAncestorOf(held))
        return {QStringLiteral("%1 opens no peek").arg(openerName)};
    const QString name = quoted(*holderOf(*held));
    if (!held->isAncestorOf(QApplication::focusWidget()))
        return {QStringLiteral("%1 opens %2 without the focus, which stays on %3").arg(openerName, name, focusName())};
    if (QStringList faults = tabStaysIn(*held); !faults.isEmpty())
        return faults;
    QString how = QStringLiteral("Escape");
    if (closing == Closing::closeButton) {
        QAbstractButton *close = closeButtonIn(*held);
        // A card with no Close of its own closes with Escape alone.
        if (!close)
            return {};
        close->setFocus(Qt::TabFocusReason);
        keyClick(close, Qt::Key_Space);
        how = QStringLiteral("its Close");
    } else {
        keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }
    // A button pressed by its shortcut shows itself pressed a moment
    // before it acts.
    waitFor([&] { return !held || KeyboardHold::heldIn(host) != held; }, 1000);
    settleClosing();
    if (held && KeyboardHold::heldIn(host) == held)
        return {QStringLiteral("%1 holds the keyboard once closed with %2").arg(name, how)};
    // A page drawn anew meanwhile puts the focus on the same card of the
    // new drawing.
    QWidget *back = from ? from.data() : opening.opener(scene);
    if (!back || QApplication::focusWidget() != back)
        return {QStringLiteral("closing %1 with %2 leaves the focus on %3, not on %4, which opened it")
                    .arg(name, how, focusName(), openerName)};
    if (!focusShownIn(scene))
        return {QStringLiteral("closing %1 with %2 leaves the focus on %3, out of sight").arg(name, how, openerName)};
    return {};
}

} // namespace

bool takesTab(const QWidget &widget, const QWidget &scene)
{
    return scene.isAncestorOf(&widget) && widget.isVisibleTo(&scene) && widget.isEnabled()
        && (widget.focusPolicy() & Qt::TabFocus) && !widget.focusProxy()
        && widget.objectName() != QLatin1String("focusRing");
}

std::vector<QPointer<QWidget>> tabOrder(const QWidget &host, const QWidget &reach)
{
    std::vector<QPointer<QWidget>> controls;
    for (QWidget *widget = host.nextInFocusChain(); widget && widget != &host; widget = widget->nextInFocusChain())
        if (takesTab(*widget, reach) && std::find(controls.begin(), controls.end(), widget) == controls.end())
            controls.emplace_back(widget);
    return controls;
}

QStringList closeWhatHoldsTheKeyboard(QWidget &host, QWidget &scene, const PeekOpening &opening)
{
    QWidget *held = KeyboardHold::heldIn(host);
    if (!held || !scene.isAncestorOf(held))
        return {};
    const QString name = quoted(*held);
    QWidget *holder = holderOf(*held);
    auto *peek = qobject_cast<LifecycleParts::Peek *>(holder);
    if (peek && peek->id() && opening.opener) {
        // A peek the scene shows open was opened by no control, and its
        // page makes its card from what opened it: it is closed, and opened
        // again from its card or row, as a person opens it.
        peek->setId(std::nullopt);
        settleClosing();
        QStringList faults = openAndClose(host, scene, opening, Closing::escape);
        if (faults.isEmpty())
            faults = openAndClose(host, scene, opening, Closing::closeButton);
        return faults;
    }
    QPointer<QWidget> opener;
    if (peek && peek->id()) {
        // A peek the scene shows open was opened by no control: it is closed
        // and opened again from the page's first control, as a person opens
        // it, and must take the keyboard.
        const QUuid id = *peek->id();
        peek->setId(std::nullopt);
        settleClosing();
        if (!focusFirstControl(scene) || peek->isAncestorOf(QApplication::focusWidget()))
            return {};
        opener = QApplication::focusWidget();
        peek->setId(id);
        awaitFocusIn(host);
        held = KeyboardHold::heldIn(host);
        const auto controls = held ? held->findChildren<QWidget *>() : QList<QWidget *>();
        const bool reached = std::any_of(controls.begin(), controls.end(), [held](const QWidget *control) {
            return takesTab(*control, *held);
        });
        // A page that makes the card from what opened it, not from the id
        // alone, opens an empty one: the scene must say how a person opens
        // it.
        if (!reached)
            return {QStringLiteral("%1 opens empty from its id alone: the scene names no card or row that opens it")
                        .arg(name)};
        if (!peek->isAncestorOf(QApplication::focusWidget()))
            return {QStringLiteral("%1 opens without the focus, which stays on %2").arg(name, focusName())};
    }
    const QPointer<QWidget> part(held);
    QWidget *focused = QApplication::focusWidget();
    keyClick(focused && held->isAncestorOf(focused) ? focused : held, Qt::Key_Escape);
    settleClosing();
    // A scene shows the part without the page that closes it, so its Close
    // may do nothing: the part is then closed as its page closes it.
    if (part && KeyboardHold::heldIn(host) == part) {
        if (peek)
            peek->setId(std::nullopt);
        else
            holder->hide();
        settleClosing();
    }
    if (part && KeyboardHold::heldIn(host) == part)
        return {QStringLiteral("%1 holds the keyboard once closed").arg(name)};
    if (opener && QApplication::focusWidget() != opener)
        return {QStringLiteral("closing %1 leaves the focus on %2, not on %3, which opened it")
                    .arg(name, focusName(), quoted(*opener))};
    if (!focusShownIn(scene) || (part && part->isVisible() && part->isAncestorOf(QApplication::focusWidget())))
        return {QStringLiteral("closing %1 leaves the focus on %2").arg(name, focusName())};
    return {};
}

QStringList focusBackFromWindow(QWidget &host, QWidget &scene, QWidget *opener)
{
    QApplication::setActiveWindow(&host);
    if (!waitForWindowActive(&host, 1000))
        return {QStringLiteral("its window never came forward again")};
    settleClosing();
    if (opener && scene.isAncestorOf(opener) && opener->isVisible()) {
        if (QApplication::focusWidget() != opener)
            return {QStringLiteral("closing its window leaves the focus on %1, not on %2, which opened it")
                        .arg(focusName(), quoted(*opener))};
        return {};
    }
    if (!focusShownIn(scene))
        return {QStringLiteral("closing its window leaves the focus on %1").arg(focusName())};
    return {};
}

TabWalk walkWithTab(QWidget &host, QWidget &scene, const FocusRing &ring)
{
    TabWalk walk;
    QApplication::setActiveWindow(&host);
    if (!waitForWindowActive(&host, 1000)) {
        walk.faults.append(QStringLiteral("its window never became active"));
        return walk;
    }
    // A part laid over the page that holds the keyboard (a peek, a popover)
    // is all Tab goes round while it shows; the page behind is out of reach.
    QWidget *held = KeyboardHold::heldIn(host);
    QWidget &reach = held && scene.isAncestorOf(held) ? *held : scene;
    // The walk starts at the head of the window's Tab order, wherever the
    // window put the focus when it opened, so that coming round from the
    // last control to the first is the one step that may go back. The head
    // follows the window itself: a plain container such as the scene keeps
    // the place it took in the order when it was made.
    const std::vector<QPointer<QWidget>> controls = tabOrder(host, reach);
    if (controls.empty())
        return walk;
    QWidget *first = controls.front();
    // Focused afresh, as Tab would, so the ring takes it.
    first->clearFocus();
    first->setFocus(Qt::TabFocusReason);
    QPointer<QWidget> at = first;
    for (int press = 0; press < mostPresses && at; ++press) {
        if (!scene.isAncestorOf(at)) {
            walk.faults.append(QStringLiteral("%1 left the window when it took the focus").arg(quoted(*at)));
            break;
        }
        walk.stops.emplace_back(at);
        checkStop(*at, scene, ring, walk.faults);
        if (controls.size() == 1)
            break;
        const QPointer<QWidget> next = pressTab(*at, reach, walk.faults);
        if (!next || !at || next == at || next == first || !scene.isAncestorOf(next))
            break;
        if (!reach.isAncestorOf(next)) {
            walk.faults.append(QStringLiteral("Tab goes from %1 out of %2 to %3 behind it")
                                   .arg(quoted(*at), quoted(reach), quoted(*next)));
            break;
        }
        if (stepsBack(frameIn(*at, scene), frameIn(*next, scene)))
            walk.faults.append(QStringLiteral("Tab goes back from %1 to %2").arg(quoted(*at), quoted(*next)));
        at = next;
    }
    for (const QPointer<QWidget> &control : controls)
        if (control && takesTab(*control, reach) && !insideField(*control, scene)
            && std::find(walk.stops.begin(), walk.stops.end(), control) == walk.stops.end())
            walk.faults.append(QStringLiteral("Tab never reaches %1").arg(quoted(*control)));
    return walk;
}

} // namespace quorl::testing
