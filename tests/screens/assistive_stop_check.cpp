#include "screens/assistive_stop_check.h"

#include "screens/control_name.h"

#include <QAccessible>
#include <QWidget>

namespace quorl::testing {

QString assistiveFault(QWidget &stop)
{
    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(&stop);
    if (!read)
        return QStringLiteral("“%1” is not there for a screen reader").arg(controlName(stop));
    if (read->role() == QAccessible::Client)
        return QStringLiteral("“%1” takes the focus as a filler for a screen reader").arg(controlName(stop));
    if (read->text(QAccessible::Name).trimmed().isEmpty())
        return QStringLiteral("“%1” takes the focus with no name for a screen reader").arg(controlName(stop));
    return {};
}

} // namespace quorl::testing
