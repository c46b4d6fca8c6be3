#include "screens/press_walk_check.h"

#include "core/processes/background_work.h"
#include "core/processes/serial_executor.h"
#include "screens/assistive_stop_check.h"
#include "screens/control_name.h"
#include "screens/tab_walk_check.h"
#include "support/user_input.h"
#include "widgets/peeks/keyboard_hold.h"
#include "workspace/views/terminal_emulator_view.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QEvent>
#include <QPlainTextEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace quorl::testing {

namespace {

QString named(const QWidget &control)
{
    return QStringLiteral("“%1”").arg(controlName(control));
}

// A press may start work on the record's thread, on an executor's worker
// (a commit's files read by git) or on the shared pool, and draw its answer
// on a later turn of the loop: the landing is read once that work has ended
// and what it resumes has run, however long a loaded machine takes for it.
void settleAfterPress()
{
    QApplication::processEvents();
    const QDeadlineTimer limit(std::chrono::seconds(5));
    while ((SerialExecutor::jobsInFlight() > 0 || !waitForBackgroundThreads(std::chrono::milliseconds(0)))
           && !limit.hasExpired())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    QThreadPool::globalInstance()->waitForDone();
    for (int turn = 0; turn < 4; ++turn)
        QApplication::processEvents();
}

// A menu button whose menu a scene draws in place, as it looks open,
// would wait on that menu for ever: the walk leaves it alone.
bool opensMenuDrawnInPlace(const QWidget &control)
{
    const auto *button = qobject_cast<const QPushButton *>(&control);
    return button && button->menu() && !button->menu()->isWindow();
}

// Where a person types text, Space and Return are text, not a press.
bool takesTypedText(const QWidget &control)
{
    if (const auto *edit = qobject_cast<const QTextEdit *>(&control))
        return !edit->isReadOnly();
    if (const auto *edit = qobject_cast<const QPlainTextEdit *>(&control))
        return !edit->isReadOnly();
    return qobject_cast<const TerminalEmulatorView *>(&control);
}

Qt::Key pressKey(const QWidget &control)
{
    if (qobject_cast<const QAbstractButton *>(&control) || qobject_cast<const QComboBox *>(&control))
        return Qt::Key_Space;
    return Qt::Key_Return;
}

// What a screen reader misses of what a press opened (a popover, a peek,
// a window): a control in it that is not there for it, unnamed or a filler.
void readWhatShows(QWidget &opened, QStringList &unread)
{
    for (QWidget *control : opened.findChildren<QWidget *>())
        if (takesTab(*control, opened) && control->isVisible())
            if (QString fault = assistiveFault(*control); !fault.isEmpty() && !unread.contains(fault))
                unread.append(std::move(fault));
}

// Closes `window` with Escape as a person would, on the control that has
// its focus; a window that stays (a window of its own, which Escape does
// not close) is closed as its title bar closes it.
void closeWithEscape(const QPointer<QWidget> &window)
{
    if (!window || !window->isVisible())
        return;
    QWidget *focused = window->focusWidget();
    keyClick(focused ? focused : window.data(), Qt::Key_Escape);
    if (window && window->isVisible())
        window->close();
    if (window && window->isVisible())
        window->hide();
}

// Every window that shows while a control is pressed, other than the
// scene's own, closed with Escape on the next turn of the loop: a dialog or
// a menu opened by the press runs a loop of its own until it closes, and
// the turn comes inside it.
class OpenedWindows final : public QObject {
public:
    explicit OpenedWindows(QWidget &host) : m_host(host) { qApp->installEventFilter(this); }
    ~OpenedWindows() override { qApp->removeEventFilter(this); }
    OpenedWindows(const OpenedWindows &) = delete;
    OpenedWindows &operator=(const OpenedWindows &) = delete;

    bool opened() const { return m_opened; }
    void forget() { m_opened = false; }
    // What a screen reader misses in what opened, one sentence each.
    QStringList &unread() { return m_unread; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (!widget->isWindow() || widget == &m_host || widget->windowType() == Qt::ToolTip)
            return false;
        m_opened = true;
        QTimer::singleShot(0, widget, [this, window = QPointer<QWidget>(widget)] {
            // Qt's own menus and a box's list are read their own way.
            if (window && !qobject_cast<QMenu *>(window.data())
                && !(window->parentWidget() && qobject_cast<QComboBox *>(window->parentWidget())))
                readWhatShows(*window, m_unread);
            closeWithEscape(window);
        });
        return false;
    }

private:
    QWidget &m_host;
    bool m_opened = false;
    QStringList m_unread;
};

// What holds the keyboard that the press opened, closed with Escape, each
// part over the one before it.
void closeHeldParts(QWidget &host, const QWidget *before, QStringList &unread)
{
    for (int part = 0; part < 4; ++part) {
        QWidget *held = KeyboardHold::heldIn(host);
        if (!held || held == before)
            return;
        readWhatShows(*held, unread);
        QWidget *focused = QApplication::focusWidget();
        keyClick(focused && held->isAncestorOf(focused) ? focused : held, Qt::Key_Escape);
        settleAfterPress();
        if (KeyboardHold::heldIn(host) == held)
            return;
    }
}

// The control pressed, as it is found again once the press has drawn its
// part anew: by its class and its name.
struct Pressed {
    QPointer<QWidget> control;
    const QMetaObject *kind = nullptr;
    QString name;

    explicit Pressed(QWidget &pressed)
        : control(&pressed), kind(pressed.metaObject()), name(controlName(pressed))
    {
    }

    // Whether it, or one drawn in its place, still shows in `reach` and
    // could hold the focus: one disabled by its press cannot, and the
    // nearest control that can may be the window's first.
    bool stands(const QWidget &reach) const
    {
        if (control)
            return control->isVisible() && control->isEnabled();
        const auto controls = reach.findChildren<QWidget *>();
        return std::any_of(controls.begin(), controls.end(), [this, &reach](const QWidget *found) {
            return found->metaObject() == kind && takesTab(*found, reach) && controlName(*found) == name;
        });
    }
};

// What is wrong with where the focus is once `pressed` was pressed and what
// it opened closed; `first` is the window's first control, none where
// that is the one pressed.
QString landingFault(const QWidget &scene, const QWidget &reach, const Pressed &pressed, const QWidget *first)
{
    const QString pressedName = QStringLiteral("“%1”").arg(pressed.name);
    QWidget *focused = QApplication::focusWidget();
    const QString after = QStringLiteral("pressing %1 leaves the focus").arg(pressedName);
    if (!focused || focused == scene.window()) {
        // A part that closed itself with the scene's last controls (a
        // sheet's Cancel, a callout's button) leaves nothing to go to here:
        // in the program its window's other controls are there.
        const auto controls = scene.findChildren<QWidget *>();
        if (std::none_of(controls.begin(), controls.end(),
                         [&scene](const QWidget *control) { return takesTab(*control, scene) && control->isVisible(); }))
            return {};
        return QStringLiteral("%1 on nothing").arg(after);
    }
    if (!scene.isAncestorOf(focused) && focused->window() == scene.window())
        return QStringLiteral("%1 on %2, outside the scene").arg(after, named(*focused));
    if (!focused->isVisible())
        return QStringLiteral("%1 on %2, which is hidden").arg(after, named(*focused));
    if (const QString unread = assistiveFault(*focused); !unread.isEmpty())
        return QStringLiteral("%1 where %2").arg(after, unread);
    if (first && focused == first && pressed.stands(reach))
        return QStringLiteral("%1 on the window's first control %2, though it still stands")
            .arg(after, named(*focused));
    return {};
}

bool isPageTab(QWidget &control)
{
    const QAccessibleInterface *read = QAccessible::queryAccessibleInterface(&control);
    return read && read->role() == QAccessible::PageTab;
}

bool readsSelected(QWidget &control)
{
    const QAccessibleInterface *read = QAccessible::queryAccessibleInterface(&control);
    return read && read->state().selected;
}

} // namespace

QStringList pressEveryControl(QWidget &window, QWidget &part)
{
    QStringList faults;
    QApplication::setActiveWindow(&window);
    if (!waitForWindowActive(&window, 1000))
        return {QStringLiteral("its window never became active")};
    // A press may close the window or the part, as a sheet's Cancel closes
    // its sheet: the walk ends there, with nothing left to press.
    const QPointer<QWidget> host(&window);
    const QPointer<QWidget> scene(&part);
    const QPointer<QWidget> heldBefore = KeyboardHold::heldIn(window);
    const QPointer<QWidget> reach = heldBefore && part.isAncestorOf(heldBefore) ? heldBefore.data() : &part;
    const std::vector<QPointer<QWidget>> controls = tabOrder(window, *reach);
    OpenedWindows windows(window);
    const auto standing = [&] {
        return host && host->isVisible() && scene && scene->isVisible() && reach && reach->isVisible();
    };
    for (const QPointer<QWidget> &control : controls) {
        if (!standing())
            break;
        // A press before may have drawn the control away.
        if (!control || !takesTab(*control, *reach) || takesTypedText(*control) || opensMenuDrawnInPlace(*control))
            continue;
        const std::vector<QPointer<QWidget>> order = tabOrder(*host, *reach);
        const QPointer<QWidget> first = order.empty() || order.front() == control ? nullptr : order.front();
        if (QApplication::activeWindow() != host) {
            QApplication::setActiveWindow(host);
            waitForWindowActive(host, 1000);
        }
        control->setFocus(Qt::TabFocusReason);
        if (QApplication::focusWidget() != control)
            continue;
        const Pressed pressed(*control);
        const QPointer<QWidget> heldAtPress = KeyboardHold::heldIn(*host);
        windows.forget();
        const bool tab = isPageTab(*control);
        keyClick(control, pressKey(*control));
        settleAfterPress();
        // A page tab pressed is the selected one, for a screen reader too.
        if (tab && control && control->isVisible() && !readsSelected(*control))
            faults.append(QStringLiteral("the page tab %1 does not read as selected once pressed").arg(named(*control)));
        if (host)
            closeHeldParts(*host, heldAtPress, windows.unread());
        if (windows.opened() && host) {
            settleAfterPress();
            QApplication::setActiveWindow(host);
            waitForWindowActive(host, 1000);
            settleAfterPress();
        }
        if (!standing())
            break;
        if (QString fault = landingFault(*scene, *reach, pressed, first); !fault.isEmpty() && !faults.contains(fault))
            faults.append(std::move(fault));
    }
    for (const QString &unread : windows.unread())
        faults.append(QStringLiteral("in what a press opened, %1").arg(unread));
    return faults;
}

} // namespace quorl::testing
