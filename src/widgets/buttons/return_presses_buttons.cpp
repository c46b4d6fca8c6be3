#include "widgets/buttons/return_presses_buttons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>

namespace quorl {

ReturnPressesButtons::ReturnPressesButtons(QObject *parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

ReturnPressesButtons::~ReturnPressesButtons()
{
    qApp->removeEventFilter(this);
}

bool ReturnPressesButtons::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    // A choice (a segment, a switch, a box) is chosen with Space; Return on
    // it stays the form's, as a sheet's own Return adds what it holds.
    auto *button = qobject_cast<QAbstractButton *>(watched);
    if (!button || button->isCheckable())
        return false;
    // A held key presses the button once, as Space does.
    if (!key->isAutoRepeat())
        button->click();
    return true;
}

} // namespace quorl
