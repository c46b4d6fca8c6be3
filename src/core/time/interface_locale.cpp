#include "core/time/interface_locale.h"

namespace quorl {

QLocale interfaceLocale()
{
    const QLocale own;
    if (own.language() == QLocale::English)
        return own;
    return QLocale(QLocale::English, QLocale::UnitedKingdom);
}

} // namespace quorl
