#include "widgets/style/assistive_names.h"

#include <QString>
#include <QWidget>

namespace quorl {

void setAssistiveName(QWidget &control, const QString &name)
{
    if (control.accessibleName() != name)
        control.setAccessibleName(name);
}

void setAssistiveDescription(QWidget &control, const QString &description)
{
    if (control.accessibleDescription() != description)
        control.setAccessibleDescription(description);
}

} // namespace quorl
