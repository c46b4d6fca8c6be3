#include "widgets/buttons/ctrl_return_presses.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QWidget>

namespace quorl {

void pressWithCtrlReturn(QWidget &form, QAbstractButton &button)
{
    const QPointer<QAbstractButton> pressed(&button);
    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto *shortcut = new QShortcut(keys, &form);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, &form, [pressed] {
            if (pressed && pressed->isEnabled() && pressed->isVisible())
                pressed->click();
        });
    }
}

} // namespace quorl
