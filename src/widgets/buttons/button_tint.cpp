#include "widgets/buttons/button_tint.h"

#include "platform/theme/contrast.h"

#include <QAbstractButton>

namespace quorl {

void tintButton(QAbstractButton &button, const QColor &fill, const QColor &label)
{
    QPalette tinted = button.palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        tinted.setColor(group, QPalette::Button, fillUnder(fill, label, 4.5));
        tinted.setColor(group, QPalette::ButtonText, label);
    }
    button.setPalette(tinted);
}

} // namespace quorl
