#pragma once

#include <QPoint>
#include <Qt>

#include <functional>

class QString;
class QWidget;
class QWindow;

namespace quorl::testing {

// What a widget test's user does, sent as QTest sends it: the same events,
// the same defaults (a click without a position lands in the widget's
// middle), the same waits. Written out of line, so that of all the widget
// tests only one source reads QtTest's headers, which are among the
// largest a test would otherwise parse.
void mouseClick(QWidget *widget, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {}, QPoint at = {},
                int delay = -1);
// A click on the window itself, as the platform delivers it, reaching the
// widget under the point whatever stands above it in the widget tree.
void mouseClick(QWindow *window, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {}, QPoint at = {},
                int delay = -1);
void mouseDClick(QWidget *widget, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {}, QPoint at = {},
                 int delay = -1);
void mousePress(QWidget *widget, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {}, QPoint at = {},
                int delay = -1);
void mouseRelease(QWidget *widget, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {}, QPoint at = {},
                  int delay = -1);
void mouseMove(QWidget *widget, QPoint at = {}, int delay = -1);

void keyClick(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int delay = -1);
void keyClicks(QWidget *widget, const QString &text, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               int delay = -1);

// Whether the widget's window was shown (made active) within `timeout`
// milliseconds, the event loop running meanwhile.
bool waitForWindowExposed(QWidget *widget, int timeout = 5000);
bool waitForWindowActive(QWidget *widget, int timeout = 5000);
// Whether `condition` came to hold within `timeout` milliseconds.
bool waitFor(const std::function<bool()> &condition, int timeout = 5000);
// Runs the event loop for `milliseconds`, at least one turn.
void wait(int milliseconds);

} // namespace quorl::testing
