#include "platform/desktop/link_opener.h"

#include <QUrl>

namespace quorl {

bool isOpenableLink(const QUrl &link)
{
    if (!link.isValid())
        return false;
    const QString scheme = link.scheme().toLower();
    for (const char *allowed : {"http", "https", "mailto", "quorl-native-poc", "quorl"})
        if (scheme == QLatin1String(allowed))
            return true;
    return false;
}

} // namespace quorl
