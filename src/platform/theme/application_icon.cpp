#include "platform/theme/application_icon.h"

#include <QDir>

namespace quorl {

QIcon applicationIcon()
{
    QIcon icon;
    for (const QString &file : QDir(QStringLiteral(":/application-icon")).entryList(QDir::Files))
        icon.addFile(QStringLiteral(":/application-icon/") + file);
    return icon;
}

} // namespace quorl
