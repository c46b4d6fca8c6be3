#include "support/user_input.h"

#include <QTest>

namespace quorl::testing {

void mouseClick(QWidget *widget, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at, int delay)
{
    QTest::mouseClick(widget, button, modifiers, at, delay);
}

void mouseClick(QWindow *window, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at, int delay)
{
    QTest::mouseClick(window, button, modifiers, at, delay);
}

void mouseDClick(QWidget *widget, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at, int delay)
{
    QTest::mouseDClick(widget, button, modifiers, at, delay);
}

void mousePress(QWidget *widget, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at, int delay)
{
    QTest::mousePress(widget, button, modifiers, at, delay);
}

void mouseRelease(QWidget *widget, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at, int delay)
{
    QTest::mouseRelease(widget, button, modifiers, at, delay);
}

void mouseMove(QWidget *widget, QPoint at, int delay)
{
    QTest::mouseMove(widget, at, delay);
}

void keyClick(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers, int delay)
{
    QTest::keyClick(widget, key, modifiers, delay);
}

void keyClicks(QWidget *widget, const QString &text, Qt::KeyboardModifiers modifiers, int delay)
{
    QTest::keyClicks(widget, text, modifiers, delay);
}

bool waitForWindowExposed(QWidget *widget, int timeout)
{
    return QTest::qWaitForWindowExposed(widget, timeout);
}

bool waitForWindowActive(QWidget *widget, int timeout)
{
    return QTest::qWaitForWindowActive(widget, timeout);
}

bool waitFor(const std::function<bool()> &condition, int timeout)
{
    return QTest::qWaitFor(condition, timeout);
}

void wait(int milliseconds)
{
    QTest::qWait(milliseconds);
}

} // namespace quorl::testing
