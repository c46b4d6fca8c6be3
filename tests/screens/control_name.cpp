#include "screens/control_name.h"

#include <QAbstractButton>
#include <QWidget>

namespace quorl::testing {

QString controlName(const QWidget &control)
{
    if (!control.objectName().isEmpty())
        return control.objectName();
    if (const auto *button = qobject_cast<const QAbstractButton *>(&control); button && !button->text().isEmpty())
        return button->text();
    if (!control.accessibleName().isEmpty())
        return control.accessibleName();
    return QString::fromLatin1(control.metaObject()->className());
}

} // namespace quorl::testing
